// Typed assets over the resources folder: one shared object per file, also
// through references; errors that name the file and the field.

#include "engine/store/asset_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

using kemu::test::TempFolder;
using kemu::test::WriteFile;

struct Note {
  std::string text;
};

// Covers the readers for single values, lists of texts and one reference. Several defaults are not
// zero (28, -1, white), so a test can tell a kept default from a cleared field. lat is a double
// because its check needs more digits than a float holds.
struct Place {
  std::string id;
  float scale = 28;
  double lat = 0;
  int backendId = -1;
  bool ready = false;
  engine::Vector3 offset{15, 0, 60};
  engine::Color tint = engine::Color::white();
  std::vector<std::string> tags;
  std::shared_ptr<const Note> note;
};

// Refers to its own type through next, which makes chains and cycles of files possible.
struct Walk {
  std::vector<std::shared_ptr<const Place>> places;
  std::shared_ptr<const Walk> next;
};

// LoadAsset reaches the overload for the asset type it is asked for. A ReadAsset just names fields
// and their targets; errors stay with the reader, so nothing here returns or checks a result.
void ReadAsset(AssetReader& r, Note& n) { r.String("text", n.text); }

void ReadAsset(AssetReader& r, Place& p) {
  r.String("id", p.id);
  r.Number("scale", p.scale);
  r.Double("lat", p.lat);
  r.Int("backendId", p.backendId);
  r.Bool("ready", p.ready);
  r.Vector3("offset", p.offset);
  r.Color("tint", p.tint);
  r.Strings("tags", p.tags);
  r.Reference("note", p.note);
}

void ReadAsset(AssetReader& r, Walk& w) {
  r.References("places", w.places);
  r.Reference("next", w.next);
}

class AssetReaderTest : public ::testing::Test {
 protected:
  void Write(const std::string& path, const std::string& text) { WriteFile(temp / path, text); }

  TempFolder temp;
  // Declared after temp, whose path it takes; in the reverse order it would read a temp that is
  // not yet built.
  ResourceFolder folder{temp.path()};
};

TEST_F(AssetReaderTest, OneFileIsOneObjectHoweverItIsReached) {
  Write("Places/cathedral.json", R"({"id": "cathedral", "note": "Notes/bells"})");
  Write("Notes/bells.json", R"({"text": "ding"})");
  // The last entry spells the first one with a doubled slash and the extension; both must lead to
  // one cached object.
  Write("Walks/old_town.json", R"({"places": ["Places/cathedral", null, "Places//cathedral.json"]})");

  const auto direct = LoadAsset<Place>(folder, "Places/cathedral");
  ASSERT_TRUE(direct.ok()) << direct.error;
  EXPECT_EQ(LoadAsset<Place>(folder, "Places/cathedral").asset, direct.asset);
  EXPECT_EQ(LoadAsset<Place>(folder, "Places/cathedral.json").asset, direct.asset);
  // The note pulled in by the reference and the note loaded by name are the same pointer, so
  // references go through the same cache as direct loads.
  EXPECT_EQ(direct.asset->note, LoadAsset<Note>(folder, "Notes/bells").asset);

  const auto walk = LoadAsset<Walk>(folder, "Walks/old_town");
  ASSERT_TRUE(walk.ok()) << walk.error;
  ASSERT_EQ(walk.asset->places.size(), 3u) << "a null entry is kept and counted";
  EXPECT_EQ(walk.asset->places[0], direct.asset);
  EXPECT_EQ(walk.asset->places[1], nullptr);
  EXPECT_EQ(walk.asset->places[2], direct.asset);

  ResourceFolder another(temp.path());
  EXPECT_NE(LoadAsset<Place>(another, "Places/cathedral").asset, direct.asset) << "the cache is the folder's";
}

TEST_F(AssetReaderTest, MissingFieldsKeepTheirDefaultsAndNullIsMissing) {
  // A null scale keeps 28 just as an absent field would; it is not reported as a wrong type.
  Write("Places/bare.json", R"({"id": "bare", "scale": null, "note": null})");
  const auto place = LoadAsset<Place>(folder, "Places/bare");
  ASSERT_TRUE(place.ok()) << place.error;
  EXPECT_EQ(place.asset->id, "bare");
  EXPECT_EQ(place.asset->scale, 28);
  EXPECT_EQ(place.asset->backendId, -1);
  EXPECT_EQ(place.asset->offset, (Vector3{15, 0, 60}));
  EXPECT_EQ(place.asset->note, nullptr);

  // backendId is written as 2.0 to show that a number with no fraction passes as an integer. In
  // tint, 2 is clamped to 1 and -1 to 0.
  Write("Places/full.json", R"({"lat": 43.7303123, "backendId": 2.0, "ready": true, "offset": [1, 2, 3],
                                "tint": [2, 0.5, -1, 1], "tags": ["a", "b"]})");
  const auto full = LoadAsset<Place>(folder, "Places/full");
  ASSERT_TRUE(full.ok()) << full.error;
  EXPECT_DOUBLE_EQ(full.asset->lat, 43.7303123) << "read as a double";
  EXPECT_EQ(full.asset->backendId, 2);
  EXPECT_TRUE(full.asset->ready);
  EXPECT_EQ(full.asset->offset, (Vector3{1, 2, 3}));
  EXPECT_EQ(full.asset->tint.r, 1) << "colours are kept within 0..1";
  EXPECT_EQ(full.asset->tint.b, 0);
  EXPECT_EQ(full.asset->tags, (std::vector<std::string>{"a", "b"}));
}

TEST_F(AssetReaderTest, ABadFileNamesTheFileAndTheField) {
  struct Case {
    const char* json;
    const char* error;
  };
  // A row's index is its file number, p0 to p11, and is part of the expected text, so a new row
  // belongs at the end. 1e300 fits a double but not the float scale; 4294967296 is 2 to the 32nd,
  // one more than 32 bits can hold; a bad array item is named with its index.
  const Case cases[] = {
      {R"({"scale": "big"})", R"(Places/p0.json: field "scale": expected a number)"},
      {R"({"scale": 1e300})", R"(Places/p1.json: field "scale": the number is out of range)"},
      {R"({"backendId": 2.5})", R"(Places/p2.json: field "backendId": expected a whole number within 32 bits)"},
      {R"({"backendId": 4294967296})", R"(Places/p3.json: field "backendId": expected a whole number within 32 bits)"},
      {R"({"ready": 1})", R"(Places/p4.json: field "ready": expected true or false)"},
      {R"({"id": 7})", R"(Places/p5.json: field "id": expected a text)"},
      {R"({"offset": [1, 2]})", R"(Places/p6.json: field "offset": expected three numbers [x, y, z])"},
      {R"({"offset": [1, "2", 3]})", R"(Places/p7.json: field "offset[1]": expected a number)"},
      {R"({"tags": ["a", 2]})", R"(Places/p8.json: field "tags[1]": expected a text)"},
      {R"({"note": 5})", R"(Places/p9.json: field "note": expected a resource path or null)"},
      {R"([1, 2])", R"(Places/p10.json: expected a JSON object)"},
      {R"({"id": )", "Places/p11.json: not valid JSON ("},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].json);
    const std::string path = "Places/p" + std::to_string(i);
    Write(path + ".json", cases[i].json);
    LogCapture log;
    const auto place = LoadAsset<Place>(folder, path);
    EXPECT_FALSE(place.ok());
    EXPECT_FALSE(place.missing);
    // rfind from position 0 is a prefix test, needed because the last row expects text that the
    // parser's own detail follows.
    EXPECT_EQ(place.error.rfind(cases[i].error, 0), 0u) << place.error;
    EXPECT_EQ(log.count(LogLevel::Error, "[Assets] " + place.error), 1);
    EXPECT_EQ(LoadAsset<Place>(folder, path).error, place.error);
    EXPECT_EQ(log.lines().size(), 1u) << "parsed and logged once";
  }
}

TEST_F(AssetReaderTest, DanglingAndBrokenReferencesAreErrorsOfTheField) {
  // The null entry still takes up index 0, so the dangling path is reported as places[1].
  Write("Walks/dangling.json", R"({"places": [null, "Places/nowhere"]})");
  Write("Walks/broken.json", R"({"places": ["Places/bad"]})");
  Write("Places/bad.json", R"({"note": "Notes/gone"})");
  Write("Walks/outside.json", R"({"next": "../secret"})");

  const auto dangling = LoadAsset<Walk>(folder, "Walks/dangling");
  EXPECT_EQ(dangling.error, R"(Walks/dangling.json: field "places[1]": no asset at "Places/nowhere")");
  // Each level puts its file and field before the error from below: broken names places[0], then
  // bad names note, then comes the missing path.
  const auto broken = LoadAsset<Walk>(folder, "Walks/broken");
  EXPECT_EQ(broken.error,
            R"(Walks/broken.json: field "places[0]": Places/bad.json: field "note": no asset at "Notes/gone")");
  EXPECT_EQ(LoadAsset<Walk>(folder, "Walks/outside").error,
            R"(Walks/outside.json: field "next": no asset at "../secret")");

  LogCapture log;
  const auto missing = LoadAsset<Walk>(folder, "Walks/nothing");
  EXPECT_TRUE(missing.missing);
  EXPECT_EQ(missing.error, R"(no asset at "Walks/nothing")");
  EXPECT_TRUE(log.lines().empty()) << "the caller knows whether a missing asset is a fault";
  // The same path now succeeds, unlike a broken file, whose error is kept.
  Write("Walks/nothing.json", "{}");
  EXPECT_TRUE(LoadAsset<Walk>(folder, "Walks/nothing").ok()) << "a missing file is not remembered";
}

TEST_F(AssetReaderTest, AReferenceCycleIsAnErrorNotALoop) {
  Write("Walks/a.json", R"({"next": "Walks/b"})");
  Write("Walks/b.json", R"({"next": "Walks/a"})");
  Write("Walks/self.json", R"({"next": "Walks/self"})");

  // Loading a opens b through next, and b asks for a while a is still being read; the error arises
  // there and gains b's and then a's prefix on the way out.
  const auto a = LoadAsset<Walk>(folder, "Walks/a");
  EXPECT_EQ(a.error, R"(Walks/a.json: field "next": Walks/b.json: field "next": )"
                     "Walks/a.json: is reached again through its own references (a reference cycle)");
  EXPECT_FALSE(LoadAsset<Walk>(folder, "Walks/b").ok()) << "b is on the cycle too";
  EXPECT_NE(LoadAsset<Walk>(folder, "Walks/self").error.find("reference cycle"), std::string::npos);
}

TEST_F(AssetReaderTest, EveryAssetOfAFolderAndTheCurrentFolder) {
  Write("Notes/b.json", R"({"text": "second"})");
  Write("Notes/a.json", R"({"text": "first"})");
  Write("Notes/broken.json", R"({"text": 1})");
  LogCapture log;
  // b was written before a, yet the result comes in name order. The broken file is logged and left
  // out, so two notes come back.
  const auto notes = LoadAllAssets<Note>(folder, "Notes");
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0]->text, "first");
  EXPECT_EQ(notes[1], LoadAsset<Note>(folder, "Notes/b").asset);
  EXPECT_EQ(log.count(LogLevel::Error, R"([Assets] Notes/broken.json: field "text")"), 1);

  // Sets the current folder that the overload without a folder argument reads. It is cleared again
  // below because it is shared state and the fixture's folder ends with the test.
  Resources::Use(&folder);
  EXPECT_EQ(LoadAsset<Note>("Notes/a").asset, notes[0]);
  Resources::Use(nullptr);
  EXPECT_TRUE(LoadAsset<Note>("Notes/a").missing);
}

TEST_F(AssetReaderTest, UnloadUnusedForgetsOnlyWhatNothingHolds) {
  Write("Places/cathedral.json", R"({"id": "cathedral", "note": "Notes/bells"})");
  Write("Notes/bells.json", R"({"text": "ding"})");
  Write("Notes/kept.json", R"({"text": "kept"})");
  Write("Notes/broken.json", R"({"text": 3})");

  auto place = LoadAsset<Place>(folder, "Places/cathedral");
  const auto kept = LoadAsset<Note>(folder, "Notes/kept");
  // Held to the end along with kept, so both sweeps find Notes/kept in use, as text and as a Note.
  TextAssetPtr text = folder.LoadText("Notes/kept");
  {
    LogCapture capture;
    EXPECT_FALSE(LoadAsset<Note>(folder, "Notes/broken").ok());
  }
  ASSERT_EQ(folder.loadedCount(), 4u);

  EXPECT_EQ(folder.UnloadUnused(), 0u) << "the place holds its note; the broken file keeps its error";
  // Drops the test's hold on the place. cathedral and bells then go in one sweep, taking the count
  // from 4 to 2.
  place = {};
  // The place goes first, and with it the only holder of its note.
  EXPECT_EQ(folder.UnloadUnused(), 2u);
  EXPECT_EQ(folder.loadedCount(), 2u);
  EXPECT_EQ(LoadAsset<Note>(folder, "Notes/kept").asset, kept.asset) << "what is held stays the same object";

  // The file changes on disk, so a cached copy would still say cathedral and a fresh read says
  // rebuilt.
  Write("Places/cathedral.json", R"({"id": "rebuilt"})");
  const auto again = LoadAsset<Place>(folder, "Places/cathedral");
  ASSERT_TRUE(again.ok()) << again.error;
  EXPECT_EQ(again.asset->id, "rebuilt") << "a forgotten file is read again";
  {
    LogCapture capture;
    EXPECT_FALSE(LoadAsset<Note>(folder, "Notes/broken").ok());
    EXPECT_EQ(capture.count(LogLevel::Error, "[Assets]"), 0) << "a remembered error is not logged again";
  }
}

}  // namespace
}  // namespace engine
