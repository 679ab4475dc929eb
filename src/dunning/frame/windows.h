#pragma once

#include <memory>

namespace common {
class TFLogin;
class TFChPass;
class TFadmin;
class TFBek;
class TFBeus;
class TFBewoj;
} // namespace common

namespace dunning {

class TFMenu;
class TFAbout;
class TFInfo;
class TFHelp;
class TFHopis;
class TFnumer;
class TFopcje_upow;
class TFfind_period;
class TFpercent;
class TFfind_us;
class TFBsfkrn;
class TFEsfkrn;
class TFfind_sfkrn;
class TFIsfkrn;
class TFprint_range;
class TFCupom;
class TFBupom;
class TFEupn;
class TFEupp;
class TFfind_upn;
class TFIupn;
class TFHupom;
class TFEtytn;
class TFctype_add;
class TFEfakt;
class TFTprint;
class TFBtytul;
class TFfind_tyt;
class TFItytn;
class TFHtytul;
class TFDelData;
class TFLoadChoice;
class TFRupom;
class TFGupom;
class TFPodsumowanie;

// Every window of rivovo, created once at start-up and owned by the running
// program (Rivovo); windows reach one another through it, by the names the
// forms have always had.
struct Windows {
    Windows();
    ~Windows(); // the other windows first, the main window last
    Windows(const Windows &) = delete;
    Windows &operator=(const Windows &) = delete;

    std::unique_ptr<TFMenu> FMenu;
    std::unique_ptr<common::TFLogin> FLogin;
    std::unique_ptr<common::TFChPass> FChPass;
    std::unique_ptr<common::TFadmin> Fadmin;
    std::unique_ptr<common::TFBek> FBek;
    std::unique_ptr<common::TFBeus> FBeus;   // "Ewidencja Urzędów Skarbowych"
    std::unique_ptr<common::TFBewoj> FBewoj; // "Ewidencja województw"

    std::unique_ptr<TFAbout> FAbout;
    std::unique_ptr<TFInfo> FInfo;
    std::unique_ptr<TFHelp> FHelp;
    std::unique_ptr<TFHopis> FHopis_upom;
    std::unique_ptr<TFHopis> FHopis_tyt;
    std::unique_ptr<TFHopis> FHopis_sfkrn;
    std::unique_ptr<TFHopis> FHopis_nowe;
    std::unique_ptr<TFnumer> Fnumer;
    std::unique_ptr<TFopcje_upow> Fopcje_upow;

    std::unique_ptr<TFfind_period> Ffind_period;
    std::unique_ptr<TFpercent> Fpercent;
    std::unique_ptr<TFfind_us> Ffind_us;
    std::unique_ptr<TFBsfkrn> FBsfkrn;
    std::unique_ptr<TFEsfkrn> FEsfkrn;
    std::unique_ptr<TFfind_sfkrn> Ffind_sfkrn;
    std::unique_ptr<TFIsfkrn> FIsfkrn;

    std::unique_ptr<TFprint_range> Fprint_range;
    std::unique_ptr<TFCupom> FCupom;
    std::unique_ptr<TFBupom> FBupom;
    std::unique_ptr<TFEupn> FEupn;
    std::unique_ptr<TFEupp> FEupp;
    std::unique_ptr<TFfind_upn> Ffind_upn;
    std::unique_ptr<TFIupn> FIupn;
    std::unique_ptr<TFHupom> FHupom;

    std::unique_ptr<TFBtytul> FBtytul;
    std::unique_ptr<TFEtytn> FEtytn;
    std::unique_ptr<TFItytn> FItytn;
    std::unique_ptr<TFfind_tyt> Ffind_tyt;
    std::unique_ptr<TFEfakt> FEfakt;
    std::unique_ptr<TFHtytul> FHtytul;
    std::unique_ptr<TFctype_add> FCtype_add;
    std::unique_ptr<TFTprint> FTprint;

    std::unique_ptr<TFDelData> FDelData;
    std::unique_ptr<TFLoadChoice> FLoadChoice;

    std::unique_ptr<TFRupom> FRupom; // "Upomnienia dla wszystkich"
    std::unique_ptr<TFGupom> FGupom; // "Gotowe do tytułu"
    std::unique_ptr<TFPodsumowanie> FPodsumowanie; // "Podsumowanie"
};

// The windows of the running rivovo. Only valid while a Rivovo object lives;
// its constructor makes them reachable and its destructor ends that.
Windows &windows();

} // namespace dunning
