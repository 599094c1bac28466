/*
 * Returns the file given at construction when there is one, else the record's file, or an empty
 * IDFile when the record's noFile flag is set.
 */
#include "WBaseResourceAccess.h"

IDFile WBaseResourceAccess::GetResourceFile() const
{
    if (fHasOverride)
        return fOverride;
    return fInfo.noFile ? IDFile() : fInfo.file;
}
