#pragma once

namespace common {
class TFLogin;
class TFChPass;
class TFadmin;
class TFBek;
class TFBeus;
class TFBewoj;
} // namespace common

namespace dunning {

// The windows of common/ (log-in, contractors, dictionaries) as rivovo creates
// them at start-up on its own views; the windows of rivovo reach them here.
extern common::TFLogin *FLogin;
extern common::TFChPass *FChPass;
extern common::TFadmin *Fadmin;
extern common::TFBek *FBek;
extern common::TFBeus *FBeus;
extern common::TFBewoj *FBewoj;

} // namespace dunning
