#include "storage/dbf/dbf_error.h"

// DbfError and formatMessage are defined inline in the header: the platform layer, which
// the engine library links, raises DbfError too.
