// The record mapper on the texts a lenient backend client meets: members
// missing, unknown, mistyped or out of range, `null`, nested records and
// hostile strings written and read back through a strict parser.
#include "engine/store/json_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

struct Inner {
  std::int32_t id = 0;
  std::string name;
  // Names the mapped members by calling `field` once for each, with the JSON name and a reference.
  // `self` is `auto&`, so one list can bind to a mutable record for reading and to a const one for
  // writing. A member left out here would be neither read nor written.
  static void Fields(auto& self, auto&& field) {
    field("id", self.id);
    field("name", self.name);
  }
};

// The initializers are what a missing member is expected to leave behind. The order of the `field`
// calls fixes the order of the written members, which the writing test compares as an exact
// string.
struct Outer {
  bool flag = false;
  std::int32_t small = 0;
  std::int64_t big = 0;
  double ratio = 0;
  std::string text;
  std::optional<Inner> inner;
  std::vector<Inner> list;
  std::optional<std::vector<Inner>> maybeList;
  static void Fields(auto& self, auto&& field) {
    field("flag", self.flag);
    field("small", self.small);
    field("big", self.big);
    field("ratio", self.ratio);
    field("text", self.text);
    field("inner", self.inner);
    field("list", self.list);
    field("maybeList", self.maybeList);
  }
};

// Every row must parse successfully even when members are unusable, because a bad member only
// loses itself and keeps its default. For example 2147483648 is one more than INT32_MAX, so
// `small` stays 0 while the same number fits `big`.
TEST(JsonRecordTest, ReadsLenientlyMemberByMember) {
  struct Case {
    const char* name;
    const char* text;
    bool flag;
    std::int32_t small;
    std::int64_t big;
    const char* value;
    bool hasInner;
    std::size_t listSize;
  };
  const Case cases[] = {
      {"empty object keeps zero values", "{}", false, 0, 0, "", false, 0},
      {"every member", R"({"flag":true,"small":-7,"big":9000000000,"text":"hola","inner":{"id":3},"list":[{}]})", true,
       -7, 9000000000, "hola", true, 1},
      {"unknown members are ignored", R"({"other":1,"small":4,"deep":{"x":[1,2]}})", false, 4, 0, "", false, 0},
      {"wrong types count as missing", R"({"flag":1,"small":"4","text":5,"inner":[],"list":{}})", false, 0, 0, "",
       false, 0},
      {"null members count as missing", R"({"flag":null,"small":null,"text":null,"inner":null})", false, 0, 0, "",
       false, 0},
      {"int above 32 bits is missing", R"({"small":2147483648,"big":2147483648})", false, 0, 2147483648, "", false, 0},
      {"int below 32 bits is missing", R"({"small":-2147483649})", false, 0, 0, "", false, 0},
      {"32-bit limits are kept", R"({"small":-2147483648})", false, INT32_MIN, 0, "", false, 0},
      {"unsigned beyond int64 is missing", R"({"big":18446744073709551615})", false, 0, 0, "", false, 0},
      {"a fraction is not an int", R"({"small":1.5})", false, 0, 0, "", false, 0},
      {"mistyped list elements are skipped", R"({"list":[{"id":1},7,"x",{"id":2}]})", false, 0, 0, "", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parse = ParseJsonRecord<Outer>(c.text);
    ASSERT_TRUE(parse.ok()) << parse.error;
    ASSERT_TRUE(parse.record.has_value());
    const Outer& o = *parse.record;
    EXPECT_EQ(o.flag, c.flag);
    EXPECT_EQ(o.small, c.small);
    EXPECT_EQ(o.big, c.big);
    EXPECT_EQ(o.text, c.value);
    EXPECT_EQ(o.inner.has_value(), c.hasInner);
    EXPECT_EQ(o.list.size(), c.listSize);
  }
}

// A parse has three outcomes here: ok with a record, ok without one for `null`, and failed without
// one. So ok() alone does not prove that a record exists.
TEST(JsonRecordTest, NullIsNoRecordAndNoFailureWhileOtherTextsFail) {
  const auto null = ParseJsonRecord<Outer>(" null ");
  EXPECT_TRUE(null.ok());
  EXPECT_FALSE(null.record.has_value());

  // Covers empty and cut texts, characters after a complete object, valid JSON whose top level is
  // not an object, and a raw control byte inside a string, which JSON permits only in escaped
  // form.
  for (const char* bad : {"", "{", "nul", "{\"a\":1}x", "[1,2]", "\"text\"", "42", "true", "{\"a\":\"\x01\"}"}) {
    SCOPED_TRACE(bad);
    const auto parse = ParseJsonRecord<Outer>(bad);
    EXPECT_FALSE(parse.ok());
    EXPECT_FALSE(parse.record.has_value());
  }
  EXPECT_NE(ParseJsonRecord<Outer>("[]").error.find("array"), std::string::npos) << "names what it found";
}

// An optional list keeps absent and empty apart: `{}` leaves it unset, while `[]` sets it to a
// list of no elements.
TEST(JsonRecordTest, OptionalListAndNestedRecordStayEmptyUnlessPresent) {
  const auto absent = ParseJsonRecord<Outer>("{}");
  EXPECT_FALSE(absent.record->maybeList.has_value());
  const auto empty = ParseJsonRecord<Outer>(R"({"maybeList":[]})");
  ASSERT_TRUE(empty.record->maybeList.has_value());
  EXPECT_TRUE(empty.record->maybeList->empty());
  const auto nested = ParseJsonRecord<Outer>(R"({"inner":{"id":5,"name":"n","extra":true}})");
  ASSERT_TRUE(nested.record->inner.has_value());
  EXPECT_EQ(nested.record->inner->id, 5);
  EXPECT_EQ(nested.record->inner->name, "n");
}

TEST(JsonRecordTest, WritesMembersInOrderAndHostileStringsRoundTrip) {
  Outer o;
  o.flag = true;
  o.small = -3;
  o.text = "x";
  // An unset optional is written as null and an empty vector as [], and the double 0 keeps its
  // fraction as 0.0.
  EXPECT_EQ(WriteJsonRecord(o),
            R"({"flag":true,"small":-3,"big":0,"ratio":0.0,"text":"x","inner":null,"list":[],"maybeList":null})");

  // The length 9 is given explicitly because the constructor taking only a pointer would stop at
  // the zero byte after "nul".
  const std::vector<std::string> hostile = {
      "comillas \" y \\ barra", "línea\nnueva\rretorno\ttab",    std::string("nul\0medio", 9), "\x01\x02\x1f\x7f",
      "ñandú 東京 🚀",           "</script>{\"inyeccion\":true}",
  };
  for (const std::string& s : hostile) {
    SCOPED_TRACE(testing::PrintToString(s));
    o.text = s;
    o.inner = Inner{1, s};
    const std::string written = WriteJsonRecord(o);
    const nlohmann::json strict = nlohmann::json::parse(written);  // throws on invalid JSON
    EXPECT_EQ(strict["text"].get<std::string>(), s);
    const auto back = ParseJsonRecord<Outer>(written);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.record->text, s);
    EXPECT_EQ(back.record->inner->name, s);
  }

  // Neither 0xFF nor 0xFE can occur in UTF-8, so each of the two bytes becomes its own three-byte
  // U+FFFD, EF BF BD.
  o.text = "bad \xff\xfe utf8";
  const std::string written = WriteJsonRecord(o);
  EXPECT_EQ(nlohmann::json::parse(written)["text"].get<std::string>(), "bad \xEF\xBF\xBD\xEF\xBF\xBD utf8")
      << "bytes that are not UTF-8 become U+FFFD, so the text stays valid";
}

}  // namespace
}  // namespace engine
