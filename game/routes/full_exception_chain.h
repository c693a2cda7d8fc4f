#pragma once
// An exception and the ones nested inside it (std::throw_with_nested), as one
// line for logs and error texts: "std::runtime_error: outer -> std::system_error: inner".

#include <exception>
#include <string>

namespace kemu {

// Levels reported at most; deeper causes are left out.
inline constexpr int ExceptionChainMaxLevels = 5;

// Each level is its type name, ": " and its message, joined by " -> ".
std::string GetFullExceptionChain(const std::exception& exception);
// The same for a caught exception of any type ("" for none).
std::string GetFullExceptionChain(const std::exception_ptr& exception);

}  // namespace kemu
