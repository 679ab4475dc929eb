#pragma once

#include "common/windows/dictionaries.h"

namespace bookkeeping {

// A dictionary of the book (types, paragraphs, places, branches, outposts,
// accounts, symbols) or the booking templates: kept straight in the grid, and
// a picker whose "OK" or double click hands the current record to the caller.
class TFEwidencja : public common::TFDictionary {
    Q_OBJECT
public:
    TFEwidencja(const QString &objectName, store::Table *table, const QString &caption, const QString &group,
                const QList<widgets::GridColumn> &columns, QWidget *parent = nullptr);
    void done(int result) override;
};

// The dictionary windows of dochody, by the table they keep.
struct DictionaryWindows {
    TFEwidencja *types = nullptr;       // "detyp"
    TFEwidencja *paragraphs = nullptr;  // "depar"
    TFEwidencja *places = nullptr;      // "demiejsc"
    TFEwidencja *branches = nullptr;    // "dedzial"
    TFEwidencja *outposts = nullptr;    // "deplac"
    TFEwidencja *accounts = nullptr;    // "dekonto"
    TFEwidencja *symbols = nullptr;     // "desymbol"
    TFEwidencja *templates = nullptr;   // "ddkn_w"
};

class TDM;
DictionaryWindows makeDictionaryWindows(TDM *dm, QWidget *parent);

} // namespace bookkeeping
