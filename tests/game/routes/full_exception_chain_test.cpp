/*
 * Checks the text that describes an exception and the causes nested in it, taken from a caught
 * reference or from an exception_ptr. ThrowNested builds a chain of known depth, ChainOf catches
 * its outermost level and returns the text, and the tests compare that with literals, so order,
 * separator and type names are all fixed.
 */
#include "game/routes/full_exception_chain.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

namespace kemu {
namespace {

// Throws `depth` exceptions, each nested in the next: level 1 is the innermost.
[[noreturn]] void ThrowNested(int depth) {
  if (depth == 1) throw std::out_of_range("nivel 1");
  try {
    ThrowNested(depth - 1);
  } catch (...) {
    // This has to run inside the handler: throw_with_nested stores the exception being handled as
    // the cause of the new one.
    std::throw_with_nested(std::runtime_error("nivel " + std::to_string(depth)));
  }
}

std::string ChainOf(int depth) {
  try {
    ThrowNested(depth);
  } catch (const std::exception& e) {
    return GetFullExceptionChain(e);
  }
}

TEST(FullExceptionChainTest, NamesEachLevelOutsideInFiveAtMost) {
  EXPECT_EQ(ChainOf(1), "std::out_of_range: nivel 1");
  EXPECT_EQ(ChainOf(3), "std::runtime_error: nivel 3 -> std::runtime_error: nivel 2 -> std::out_of_range: nivel 1");
  // Levels 2 and 1 are cut from the inner end, and nothing in the text marks the cut.
  EXPECT_EQ(ChainOf(7),
            "std::runtime_error: nivel 7 -> std::runtime_error: nivel 6 -> std::runtime_error: nivel 5 -> "
            "std::runtime_error: nivel 4 -> std::runtime_error: nivel 3")
      << "six nested causes: five levels";
}

TEST(FullExceptionChainTest, ReadsACaughtExceptionOfAnyType) {
  EXPECT_EQ(GetFullExceptionChain(
                std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::io_error), "red"))),
            "std::system_error: red: " + std::make_error_code(std::errc::io_error).message());
  EXPECT_EQ(GetFullExceptionChain(std::make_exception_ptr(42)), "(excepcion de tipo desconocido)");
  EXPECT_EQ(GetFullExceptionChain(std::exception_ptr()), "");
  try {
    try {
      throw 42;
    } catch (...) {
      std::throw_with_nested(std::logic_error("fuera"));
    }
  } catch (const std::exception& e) {
    EXPECT_EQ(GetFullExceptionChain(e), "std::logic_error: fuera -> (excepcion de tipo desconocido)");
  }
}

}  // namespace
}  // namespace kemu
