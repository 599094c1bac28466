#pragma once
#include "AttributeDataEntry.h"
#include "K2Vector.h"
#include "PMString.h"

/// The attribute entries of a package as script text: each entry is its code and its enabled flag in
/// decimal, joined by ","; entries are joined by ";" ("0,1;60,1;202,0").
namespace PackageEntriesText {

/// The text of a list of entries, in list order; empty for no entries.
PMString Format(const K2Vector<AttributeDataEntry>& entries);

/// The entries a text holds, in text order. A piece between ";" is stripped of white space and must be two
/// numbers separated by ","; the flag keeps its low 16 bits. Other pieces, empty ones included, are
/// skipped. Codes are not checked and may repeat.
K2Vector<AttributeDataEntry> Parse(const PMString& text);

} // namespace PackageEntriesText
