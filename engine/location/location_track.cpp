/*
 * Turns the text of a recorded walk into a LocationTrack or a single error message. The first
 * visible character picks the CSV or the GPX reader, and both hand their points one at a time to a
 * TrackBuilder, which checks ranges, makes times relative to the first point and refuses steps
 * back in time. The first problem ends the parse, so a result carries either the whole track or an
 * error without points. The GPX side is driven by expat callbacks sharing one GpxState: a start
 * tag opens a point, its time element fills it and its end tag adds it.
 */
#include "engine/location/location_track.h"

#include "engine/base/iso_time.h"
#include "engine/base/text_excerpt.h"
#include "engine/store/regular_file.h"

#include <expat.h>

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

namespace engine {
namespace {

// The carriage return is included because CSV lines are split at the newline alone, which leaves
// one at the end of each line of a CRLF file.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// from_chars ignores the locale but accepts neither leading blanks nor a plus sign, so both are
// removed first. The whole text must be used up: "+12.5" gives 12.5, while "12.5m" and an empty
// field give nullopt.
std::optional<double> ParseNumber(std::string_view s) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars reads "inf" and "nan" as numbers, and a NaN latitude or longitude would pass the
  // range comparisons in Add, hence the finite check.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string Where(const std::string& name, long line) { return name + ":" + std::to_string(line) + ": "; }

LocationTrackLoadResult Fail(std::string message) {
  LocationTrackLoadResult r;
  r.error = std::move(message);
  return r;
}

// Collects points of either format and checks what both formats share.
class TrackBuilder {
 public:
  explicit TrackBuilder(const std::string& name) { track_.name = name; }

  // Returns an error text (without the file/line prefix), empty when taken.
  std::string Add(LocationTrackPoint p, bool hasSeconds) {
    if (p.latitude < -90 || p.latitude > 90) return "latitude " + Num(p.latitude) + " is outside -90..90";
    if (p.longitude < -180 || p.longitude > 180) return "longitude " + Num(p.longitude) + " is outside -180..180";
    if (!(p.accuracyMeters > 0)) return "accuracy " + Num(p.accuracyMeters) + " must be above 0 metres";
    // The first point settles for the whole track whether times are given and which time counts as
    // zero.
    if (track_.points.empty()) {
      timed_ = hasSeconds;
      firstSeconds_ = hasSeconds ? p.seconds : 0;
    } else if (timed_ != hasSeconds) {
      return timed_ ? "this point has no time but earlier ones do; give times on every point or on none"
                    : "this point has a time but earlier ones do not; give times on every point or on none";
    }
    // Times of 100, 103 and 107 are stored as 0, 3 and 7. Without times the point's index serves
    // as its second: 0, 1, 2.
    p.seconds = timed_ ? p.seconds - firstSeconds_ : static_cast<double>(track_.points.size());
    // Equal times pass, so the stored seconds never decrease but may repeat; code that divides by
    // the gap between two points must allow for zero.
    if (!track_.points.empty() && p.seconds < track_.points.back().seconds)
      return "time goes backwards (" + Num(p.seconds) + " s after the start, the previous point was at " +
             Num(track_.points.back().seconds) + " s)";
    track_.points.push_back(p);
    return {};
  }

  // Moves the track out, so the builder is spent after a successful call. `expected` only words
  // the error for an empty track.
  LocationTrackLoadResult Finish(std::string_view expected) {
    if (track_.points.empty())
      return Fail(track_.name + ": the track has no points (expected " + std::string(expected) + ")");
    LocationTrackLoadResult r;
    r.ok = true;
    r.track = std::move(track_);
    return r;
  }

 private:
  static std::string Num(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
  }
  LocationTrack track_;
  bool timed_ = false;
  double firstSeconds_ = 0;
};

constexpr std::string_view kCsvShape = "lines of lat,lon[,accuracy][,seconds]";

// --- GPX -------------------------------------------------------------------

std::string_view LocalName(const XML_Char* name) {
  // The parser is created without namespace handling, so names arrive as written and a prefix is
  // cut here: "gpx:trkpt" becomes "trkpt".
  std::string_view s(name);
  const auto colon = s.rfind(':');
  return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

// Passed to the callbacks as user data. Its pointers refer to locals and arguments of
// ParseLocationTrackGpx, so it must not outlive that call.
struct GpxState {
  XML_Parser parser = nullptr;
  TrackBuilder* builder = nullptr;
  const std::string* name = nullptr;
  std::string error;
  bool inPoint = false;
  bool inTime = false;
  bool pointHasTime = false;
  long pointLine = 0;
  LocationTrackPoint point;
  std::string timeText;

  // Keeps only the first error, because expat may still deliver a few callbacks after
  // XML_StopParser and a later complaint must not replace the cause.
  void Stop(const std::string& message) {
    if (!error.empty()) return;
    error = Where(*name, static_cast<long>(XML_GetCurrentLineNumber(parser))) + message;
    XML_StopParser(parser, XML_FALSE);
  }
};

void StartPoint(GpxState& st, const XML_Char** attrs) {
  std::optional<std::string_view> lat, lon;
  // expat passes attributes as alternating names and values, ended by a null pointer.
  for (int i = 0; attrs[i]; i += 2) {
    if (std::string_view(attrs[i]) == "lat") lat = attrs[i + 1];
    if (std::string_view(attrs[i]) == "lon") lon = attrs[i + 1];
  }
  if (!lat || !lon) return st.Stop(std::string("track point without a ") + (lat ? "lon" : "lat") + " attribute");
  const auto la = ParseNumber(*lat), lo = ParseNumber(*lon);
  if (!la) return st.Stop("lat '" + TextExcerpt(*lat) + "' is not a number");
  if (!lo) return st.Stop("lon '" + TextExcerpt(*lon) + "' is not a number");
  st.inPoint = true;
  st.pointHasTime = false;
  st.pointLine = static_cast<long>(XML_GetCurrentLineNumber(st.parser));
  st.point = LocationTrackPoint{*la, *lo, kDefaultTrackAccuracyMeters, 0};
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attrs) {
  auto& st = *static_cast<GpxState*>(data);
  const auto local = LocalName(name);
  if (local == "trkpt") {
    StartPoint(st, attrs);
  } else if (local == "time" && st.inPoint) {
    // Reached only inside a track point, so a time in the file's metadata is passed over.
    st.inTime = true;
    st.timeText.clear();
  }
}

// expat also calls this for a self-closing <trkpt/>, so such a point is added too, without a time.
void XMLCALL OnEnd(void* data, const XML_Char* name) {
  auto& st = *static_cast<GpxState*>(data);
  const auto local = LocalName(name);
  if (local == "time" && st.inTime) {
    st.inTime = false;
    const auto t = ParseIsoTime(st.timeText, IsoTimeMode::Loose);
    if (!t) return st.Stop("time '" + TextExcerpt(st.timeText) + "' is not an ISO 8601 date and time");
    // This is still the file's own clock; Add subtracts the first point's time.
    st.point.seconds = std::chrono::duration<double>(*t).count();
    st.pointHasTime = true;
  } else if (local == "trkpt" && st.inPoint) {
    st.inPoint = false;
    std::string problem = st.builder->Add(st.point, st.pointHasTime);
    if (!problem.empty()) st.Stop(problem);
  }
}

// expat may split one run of text over several calls, so the pieces are collected and parsed at
// the end tag. `text` is not null-terminated.
void XMLCALL OnText(void* data, const XML_Char* text, int len) {
  auto& st = *static_cast<GpxState*>(data);
  if (st.inTime) st.timeText.append(text, static_cast<std::size_t>(len));
}

// Entities are refused outright: a track has no use for them, and expanding
// them is how small files become huge documents.
void XMLCALL OnEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                          const XML_Char*, const XML_Char*) {
  static_cast<GpxState*>(data)->Stop("entity declarations are not allowed in a track");
}

}  // namespace

LocationTrackLoadResult LoadLocationTrack(const std::string& path) {
  RegularFileRead file = ReadRegularFile(path, kMaxTrackFileBytes);
  if (!file.ok()) return Fail("cannot use location track: " + file.message);
  return ParseLocationTrack(*file.text, path);
}

// The byte order mark and leading whitespace are skipped only to find the deciding character. The
// reader gets the full text, so its line numbers match the file.
LocationTrackLoadResult ParseLocationTrack(std::string_view text, const std::string& name) {
  std::string_view head = text;
  if (head.size() >= 3 && head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  while (!head.empty() && std::isspace(static_cast<unsigned char>(head.front()))) head.remove_prefix(1);
  return !head.empty() && head.front() == '<' ? ParseLocationTrackGpx(text, name) : ParseLocationTrackCsv(text, name);
}

LocationTrackLoadResult ParseLocationTrackCsv(std::string_view text, const std::string& name) {
  TrackBuilder builder(name);
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  long lineNo = 0;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    const std::string_view line = Trim(text.substr(0, nl));
    // A last line without a newline is still read; text then becomes empty and ends the loop.
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // Counted before blank and comment lines are skipped, so messages give the real line.
    ++lineNo;
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string_view> fields;
    // Each comma opens another field, so "1,2," has three, the last one empty, and is reported as
    // missing its accuracy.
    for (std::string_view rest = line;;) {
      const auto comma = rest.find(',');
      fields.push_back(Trim(rest.substr(0, comma)));
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    if (fields.size() < 2 || fields.size() > 4)
      return Fail(Where(name, lineNo) + "expected lat,lon[,accuracy][,seconds] but found " +
                  std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields"));
    static constexpr const char* kNames[] = {"latitude", "longitude", "accuracy", "seconds"};
    double values[4] = {0, 0, kDefaultTrackAccuracyMeters, 0};
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const auto v = ParseNumber(fields[i]);
      if (!v)
        return Fail(Where(name, lineNo) +
                    (fields[i].empty() ? std::string("missing ") + kNames[i]
                                       : std::string(kNames[i]) + " '" + TextExcerpt(fields[i]) + "' is not a number"));
      values[i] = *v;
    }
    // Checked before Add, which would turn a negative first time into 0 and hide it.
    if (fields.size() == 4 && values[3] < 0) return Fail(Where(name, lineNo) + "seconds must not be negative");
    std::string problem =
        builder.Add(LocationTrackPoint{values[0], values[1], values[2], values[3]}, fields.size() == 4);
    if (!problem.empty()) return Fail(Where(name, lineNo) + problem);
  }
  return builder.Finish(kCsvShape);
}

LocationTrackLoadResult ParseLocationTrackGpx(std::string_view text, const std::string& name) {
  // Text can arrive here without passing through LoadLocationTrack's limit, and the bound also
  // keeps the size within the int XML_Parse takes.
  if (text.size() > kMaxTrackFileBytes) return Fail(name + ": the track is larger than allowed");
  TrackBuilder builder(name);
  GpxState st;
  st.parser = XML_ParserCreate(nullptr);
  st.builder = &builder;
  st.name = &name;
  XML_SetUserData(st.parser, &st);
  XML_SetElementHandler(st.parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(st.parser, OnText);
  XML_SetEntityDeclHandler(st.parser, OnEntityDecl);
  // XML_TRUE marks this as the final chunk, so an unclosed element is an error.
  const auto status = XML_Parse(st.parser, text.data(), static_cast<int>(text.size()), XML_TRUE);
  // A stop from a callback also returns an error status; its more exact message is kept.
  if (status == XML_STATUS_ERROR && st.error.empty())
    st.error = Where(name, static_cast<long>(XML_GetCurrentLineNumber(st.parser))) +
               "not a readable GPX file: " + XML_ErrorString(XML_GetErrorCode(st.parser));
  // Freed only now, since the message above reads the line and error code from the parser.
  XML_ParserFree(st.parser);
  if (!st.error.empty()) return Fail(st.error);
  return builder.Finish("GPX <trkpt lat=\"..\" lon=\"..\"> elements");
}

}  // namespace engine
