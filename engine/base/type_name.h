#pragma once
// Readable names of C++ types for messages ("std::runtime_error", not the
// compiler's mangled form).

#include <string>
#include <typeinfo>

namespace engine {

// The demangled name of `type`; the compiler's own name when it cannot be demangled.
std::string TypeName(const std::type_info& type);

}  // namespace engine
