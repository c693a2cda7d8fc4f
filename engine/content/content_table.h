#pragma once
// The table of a content catalogue: which object template each address
// stands for, authored as JSON in the resources folder:
//
//   { "templates": { "KeMuModels/catedral": "KeMuModels/catedral", ... },
//     "scenes": { "Minijuegos/Botellas": "BottleGame", ... } }
//
// Addresses are what game code asks for; template paths are resource paths
// of object templates (engine/templates/object_template.h). The table names
// the templates without loading them, so a broken template fails only the
// address that uses it, when it is asked for.
//
// Scenes are built by code, so a scene address names a scene of the engine's
// registry (engine/scene/scene.h): the catalogue decides which scenes are
// delivered as content, the registry how they are built. A name the registry
// lacks fails the load of its address, not the table. Both members are
// optional.

#include <functional>
#include <map>
#include <string>

#include "engine/store/asset_reader.h"

namespace engine {

struct ContentTable {
  std::map<std::string, std::string, std::less<>> templates;  // address -> template path
  std::map<std::string, std::string, std::less<>> scenes;     // address -> registered scene name
};

// An empty address, template path or scene name is an error naming the entry.
void ReadAsset(AssetReader& reader, ContentTable& asset);

}  // namespace engine
