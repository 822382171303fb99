// The JSON library's code, compiled once for every unit of an unoptimized build (json_io.h).
#include "shared/models/json_io.h"

#if !defined(__OPTIMIZE__)
BEXLORA_JSON_INSTANCES()
#endif
