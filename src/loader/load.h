#pragma once

#include "datamodule.h"
#include "external.h"
#include "prompter.h"

#include <functional>

namespace loader {

class LetterConverter;

inline constexpr const char16_t *kLoadFailedText = u"BŁĄD PODCZAS ŁADOWANIA BAZY !!!";
inline constexpr const char16_t *kLoadFinishedText = u"Zakończono ładowanie bazy";

// What a load did.
struct LoadResult {
    int receivablesRead = 0;    // rows of the receivables query
    int receivablesStored = 0;  // entries written to "sfkrn"
    int receivablesSkipped = 0; // matching rows without a contractor number
    int contractorsRead = 0;
    int contractorsStored = 0;  // contractors written to "ek"
    bool receivablesLoaded = false;
    bool contractorsLoaded = false;
};

// Told how far the load has come; the window shows it on two bars.
class LoadObserver {
public:
    virtual ~LoadObserver() = default;
    virtual void setRanges(int receivables, int contractors) = 0;
    virtual void receivablesAt(int value) = 0;
    virtual void contractorsAt(int value) = 0;
    // Now and then while the external rows arrive.
    virtual void reading() {}
};

// Replaces the unsettled entries and the contractors by those of the external
// accounting system. The external rows are read first; then everything the
// load writes ("sfkzk", "sfkrn", "ek", the counters of "param") is written in
// one transaction, so that a load that fails anywhere changes nothing.
class Loader {
public:
    Loader(TDM &dm, OdbcSource &source, LoadObserver *observer = nullptr);

    // One load with the given options. Throws store::Error.
    LoadResult run(const Options &options);

    // The load as "Start" runs it: `storeOptions` (the window's edits) and the
    // load under one guard; a failure is shown with its own message and
    // "BŁĄD PODCZAS ŁADOWANIA BAZY !!!"; "Zakończono ładowanie bazy" ends
    // either way. True when the load went through.
    bool start(Prompter &prompter, const std::function<void()> &storeOptions = {});

    const LoadResult &result() const { return result_; }

private:
    void loadReceivables(const std::vector<ReceivableRow> &rows, const Options &options,
                         const LetterConverter &convert);
    void loadContractors(const std::vector<ContractorRow> &rows, const LetterConverter &convert);
    void setCounter(const QString &counter, qint64 value);

    TDM &dm_;
    OdbcSource &source_;
    LoadObserver *observer_;
    LoadResult result_;
};

} // namespace loader
