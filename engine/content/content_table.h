#pragma once
// The table of a content catalogue: which object template each address
// stands for, authored as JSON in the resources folder:
//
//   { "templates": { "KeMuModels/catedral": "KeMuModels/catedral", ... } }
//
// Addresses are what game code asks for; template paths are resource paths
// of object templates (engine/templates/object_template.h). The table names
// the templates without loading them, so a broken template fails only the
// address that uses it, when it is asked for.

#include <functional>
#include <map>
#include <string>

#include "engine/store/asset_reader.h"

namespace engine {

struct ContentTable {
  std::map<std::string, std::string, std::less<>> templates;  // address -> template path
};

// An empty address or template path is an error naming the entry.
void ReadAsset(AssetReader& reader, ContentTable& asset);

}  // namespace engine
