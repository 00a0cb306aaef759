// Names of the wire types as the reflection handshake writes them.
#include "WireType.h"

namespace net::schema {

// Each name is a string literal, so the returned view stays valid for the whole run. The switch
// has no default, which lets a compiler warn when a new enumerator lacks a name.
std::string_view WireTypeName(WireType type) {
    switch (type) {
    case WireType::None:
        return "none";
    case WireType::String:
        return "string";
    case WireType::Number:
        return "number";
    case WireType::Boolean:
        return "boolean";
    case WireType::Int8:
        return "int8";
    case WireType::Uint8:
        return "uint8";
    case WireType::Int16:
        return "int16";
    case WireType::Uint16:
        return "uint16";
    case WireType::Int32:
        return "int32";
    case WireType::Uint32:
        return "uint32";
    case WireType::Int64:
        return "int64";
    case WireType::Uint64:
        return "uint64";
    case WireType::Float32:
        return "float32";
    case WireType::Float64:
        return "float64";
    case WireType::Ref:
        return "ref";
    case WireType::Map:
        return "map";
    }
    // Reached only by a value outside the enumerators, such as 16 cast to WireType (Map, the last,
    // is 15).
    return "unknown";
}

} // namespace net::schema
