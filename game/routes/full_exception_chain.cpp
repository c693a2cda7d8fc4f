/*
 * Turns an exception and its nested causes into one line, outermost first. Both public overloads
 * end in Append, which adds one level and calls itself on the cause it finds inside.
 */
#include "game/routes/full_exception_chain.h"

#include <string_view>
#include <typeinfo>

#include "engine/base/type_name.h"

namespace kemu {
namespace {

// std::throw_with_nested throws a library type that wraps the one thrown
// ("std::_Nested_exception<std::runtime_error>"); the wrapped type is the one
// worth naming.
std::string ExceptionTypeName(const std::exception& e) {
  std::string name = engine::TypeName(typeid(e));
  for (const std::string_view wrapper : {"std::_Nested_exception<", "std::__nested<"}) {
    // With "std::_Nested_exception<std::runtime_error>", 42 characters, the 23 of the wrapper and
    // the final '>' go, leaving the 18 of "std::runtime_error".
    if (name.rfind(wrapper, 0) == 0 && name.back() == '>')
      return name.substr(wrapper.size(), name.size() - wrapper.size() - 1);
  }
  return name;
}

void Append(const std::exception& e, int level, std::string& out) {
  if (level > 0) out += " -> ";
  out += ExceptionTypeName(e) + ": " + e.what();
  // Levels count from 0, so level 4 is the fifth and last.
  if (level + 1 >= ExceptionChainMaxLevels) return;
  const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
  // The pointer is null when throw_with_nested ran with no exception being handled, and rethrowing
  // null is undefined.
  if (!nested || !nested->nested_ptr()) return;
  try {
    std::rethrow_exception(nested->nested_ptr());
  } catch (const std::exception& inner) {
    Append(inner, level + 1, out);
  } catch (...) {
    // Without a std::exception there is no message or further nesting to follow, so the chain ends
    // here.
    out += " -> (excepcion de tipo desconocido)";
  }
}

}  // namespace

std::string GetFullExceptionChain(const std::exception& exception) {
  std::string chain;
  Append(exception, 0, chain);
  return chain;
}

std::string GetFullExceptionChain(const std::exception_ptr& exception) {
  if (!exception) return "";
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    return GetFullExceptionChain(e);
  } catch (...) {
    return "(excepcion de tipo desconocido)";
  }
}

}  // namespace kemu
