#include "Extractor/src/sjis/SJISMapTables.h"

#include "Extractor/src/sjis/SJISMapTables.inc"
