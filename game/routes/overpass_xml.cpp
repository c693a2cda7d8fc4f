/*
 * Turns OSM XML into polylines in two stages. Expat first streams the elements through callbacks
 * that fill one Reader, reached through the parser's user data, with node positions by id and ways
 * as lists of ids. Only after the parse succeeds does Resolve replace the ids by positions. A
 * callback that refuses the document records its reason in the Reader and stops the parser, and
 * ParseOverpassXml turns that into an Invalid result.
 */
#include "game/routes/overpass_xml.h"

#include <expat.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace kemu {
namespace {

struct Way {
  std::vector<std::int64_t> refs;
};

struct Reader {
  // Borrowed from the unique_ptr in ParseOverpassXml; the callbacks need it to stop the parse.
  XML_Parser parser = nullptr;
  std::unordered_map<std::int64_t, GeoPoint> nodes;
  std::vector<Way> ways;
  // Keeps "nd" elements outside a way from being read, so ways.back() has a way to refer to.
  bool inWay = false;
  std::string refusal;  // set when the reader stopped the parser itself
};

const char* Attr(const XML_Char** attrs, const char* name) {
  // Expat passes names and values in turn, ended by a null pointer, hence the step of two.
  for (int i = 0; attrs[i] != nullptr; i += 2)
    if (std::strcmp(attrs[i], name) == 0) return attrs[i + 1];
  return nullptr;
}

// Accepts only text consumed to its end, so "12abc", " 12" and a missing attribute (null) all
// fail. Parsing does not depend on the locale.
template <typename T>
bool Number(const char* text, T& out) {
  if (text == nullptr) return false;
  const char* end = text + std::strlen(text);
  const auto result = std::from_chars(text, end, out);
  return result.ec == std::errc() && result.ptr == end;
}

void ReadNode(Reader& r, const XML_Char** attrs) {
  std::int64_t id = 0;
  double lat = 0, lon = 0;
  if (!Number(Attr(attrs, "id"), id) || !Number(Attr(attrs, "lat"), lat) || !Number(Attr(attrs, "lon"), lon)) return;
  // Written as a negated range test so that NaN, which from_chars can read from "nan", fails the
  // comparisons and is dropped too.
  if (!(lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 180.0)) return;
  // A repeated id overwrites the earlier position, so nodeCount counts distinct ids.
  r.nodes[id] = GeoPoint{lat, lon};
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attrs) {
  auto& r = *static_cast<Reader*>(data);
  if (std::strcmp(name, "node") == 0) {
    ReadNode(r, attrs);
  } else if (std::strcmp(name, "way") == 0) {
    r.ways.emplace_back();
    r.inWay = true;
  } else if (r.inWay && std::strcmp(name, "nd") == 0) {
    std::int64_t ref = 0;
    if (Number(Attr(attrs, "ref"), ref)) r.ways.back().refs.push_back(ref);
  }
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
  auto& r = *static_cast<Reader*>(data);
  if (std::strcmp(name, "way") == 0) r.inWay = false;
}

// Keeps the first reason if several callbacks fire. XML_FALSE makes the stop final, so XML_Parse
// reports an error and the caller finds the reason in `refusal`.
void Refuse(Reader& r, const char* why) {
  if (r.refusal.empty()) r.refusal = why;
  XML_StopParser(r.parser, XML_FALSE);
}

// Overpass never sends a document type; one in an answer can only be there to
// declare entities, so the reader stops at its first line.
void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  Refuse(*static_cast<Reader*>(data), "the answer declares a document type (DTD), which is not accepted");
}

void XMLCALL OnEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                          const XML_Char*, const XML_Char*) {
  Refuse(*static_cast<Reader*>(data), "the answer declares an entity, which is not accepted");
}

OverpassParseResult Fail(OverpassParseStatus status, std::string error) {
  OverpassParseResult result;
  result.status = status;
  result.error = std::move(error);
  return result;
}

void Resolve(const Reader& r, OverpassParseResult& out) {
  out.polylines.reserve(r.ways.size());
  for (const Way& way : r.ways) {
    GeoPolyline line;
    line.reserve(way.refs.size());
    // A missing node shortens the line instead of ending it: refs 1, 2, 3 without node 2 give a
    // line from 1 straight to 3.
    for (std::int64_t ref : way.refs)
      if (auto it = r.nodes.find(ref); it != r.nodes.end()) line.push_back(it->second);
    if (line.size() < 2) {
      ++out.skippedWays;
      continue;
    }
    out.polylines.push_back(std::move(line));
  }
}

}  // namespace

const char* ToString(OverpassParseStatus status) {
  switch (status) {
    case OverpassParseStatus::Ok:
      return "Ok";
    case OverpassParseStatus::Empty:
      return "Empty";
    case OverpassParseStatus::Invalid:
      return "Invalid";
    case OverpassParseStatus::TooLarge:
      return "TooLarge";
  }
  return "Unknown";
}

OverpassParseResult ParseOverpassXml(std::string_view text, const OverpassParseOptions& options) {
  // Tested before the length is cast to int for XML_Parse; the default cap of 16,777,216 bytes
  // fits.
  if (text.size() > options.maxBytes)
    return Fail(OverpassParseStatus::TooLarge, "the answer has " + std::to_string(text.size()) +
                                                   " bytes, more than the " + std::to_string(options.maxBytes) +
                                                   " read at most");
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"), &XML_ParserFree);
  if (!parser) return Fail(OverpassParseStatus::Invalid, "the XML reader could not be created");
  Reader reader;
  reader.parser = parser.get();
  XML_SetUserData(parser.get(), &reader);
  XML_SetElementHandler(parser.get(), &OnStart, &OnEnd);
  XML_SetStartDoctypeDeclHandler(parser.get(), &OnDoctype);
  XML_SetEntityDeclHandler(parser.get(), &OnEntityDecl);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

  // XML_TRUE marks this as the last piece, so a truncated document is an error rather than a parse
  // waiting for more.
  if (XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) != XML_STATUS_OK) {
    const std::string where = " (line " + std::to_string(XML_GetCurrentLineNumber(parser.get())) + ")";
    if (!reader.refusal.empty()) return Fail(OverpassParseStatus::Invalid, reader.refusal + where);
    return Fail(OverpassParseStatus::Invalid,
                std::string("the answer is not valid XML: ") + XML_ErrorString(XML_GetErrorCode(parser.get())) + where);
  }
  OverpassParseResult result;
  result.wayCount = static_cast<int>(reader.ways.size());
  result.nodeCount = static_cast<int>(reader.nodes.size());
  if (result.wayCount == 0 || result.nodeCount == 0) {
    result.status = OverpassParseStatus::Empty;
    result.error = "the answer holds " + std::to_string(result.wayCount) + " ways and " +
                   std::to_string(result.nodeCount) + " nodes";
    return result;
  }
  // Ok does not promise a polyline: one way whose nodes are all absent, beside one unrelated node,
  // ends here with skippedWays 1 and an empty list.
  result.status = OverpassParseStatus::Ok;
  Resolve(reader, result);
  return result;
}

}  // namespace kemu
