#pragma once
// The JSON library for the files that read or write JSON; headers use json.h's forward
// declaration instead.
//
// The library defines its "_json" and "_json_pointer" literals as inline functions whose bodies
// parse into nlohmann::json, a type we never use; every unit that sees the header instantiated
// that parser. The macros below turn the two definitions into deleted literals plus uncalled
// templates, so their bodies are never instantiated. Nothing here uses the literals.
#ifndef INCLUDE_NLOHMANN_JSON_HPP_
#define JSON_USE_GLOBAL_UDLS 0
#define _json                                    \
    _json(const char*, std::size_t) = delete;    \
    template <class BexloraUnusedLiteral = void> \
    inline nlohmann::json bexloraUnusedJsonLiteral
#define _json_pointer                                 \
    _json_pointer(const char*, std::size_t) = delete; \
    template <class BexloraUnusedLiteral = void>      \
    inline nlohmann::json::json_pointer bexloraUnusedJsonPointerLiteral
#include <nlohmann/json.hpp>
#undef _json
#undef _json_pointer
#endif

#include "shared/models/json.h"
