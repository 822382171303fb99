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

// An unoptimized build (the tests') compiles each of these once, in json_instances.cpp, instead of
// in every unit that parses, prints or walks a value: the JSON library was the largest share of
// the code those units emitted. An optimizing build inlines them where they are used, so there
// the declarations would only keep calls out of line. A build must not mix unoptimized units
// with an optimized json_instances.cpp.
#if !defined(__OPTIMIZE__)
#define BEXLORA_JSON_INSTANCES(EXTERN)                                                                           \
    EXTERN template class nlohmann::basic_json<nlohmann::ordered_map>;                                           \
    EXTERN template class nlohmann::ordered_map<std::string, Json, std::less<>,                                  \
                                                std::allocator<std::pair<const std::string, Json>>>;             \
    EXTERN template class std::vector<Json>;                                                                     \
    EXTERN template class nlohmann::detail::iter_impl<const Json>;                                               \
    EXTERN template class nlohmann::detail::json_ref<Json>;                                                      \
    EXTERN template class nlohmann::detail::serializer<Json>;                                                    \
    EXTERN template class nlohmann::detail::json_sax_dom_parser<Json>;                                           \
    EXTERN template class nlohmann::detail::json_sax_dom_callback_parser<Json>;                                  \
    EXTERN template class nlohmann::detail::lexer<Json, nlohmann::detail::iterator_input_adapter<const char*>>;  \
    EXTERN template class nlohmann::detail::parser<Json, nlohmann::detail::iterator_input_adapter<const char*>>; \
    EXTERN template class nlohmann::detail::lexer<                                                               \
        Json, nlohmann::detail::iterator_input_adapter<std::string::const_iterator>>;                            \
    EXTERN template class nlohmann::detail::parser<                                                              \
        Json, nlohmann::detail::iterator_input_adapter<std::string::const_iterator>>;
BEXLORA_JSON_INSTANCES(extern)
#endif
