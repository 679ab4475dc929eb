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

// The windows of common/ (log-in, contractors) as rivovo creates them at
// start-up on its own views; the windows of rivovo reach them here. The
// dictionaries belong to the program object (Rivovo).
extern common::TFLogin *FLogin;
extern common::TFChPass *FChPass;
extern common::TFadmin *Fadmin;
extern common::TFBek *FBek;

} // namespace dunning
