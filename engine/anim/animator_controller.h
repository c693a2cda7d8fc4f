#pragma once
// An animation controller asset: the parameters an animator offers. States
// and clips are not modelled; game code only talks to parameters.

#include <string>
#include <vector>

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

const char* ToString(AnimatorParameterType type);

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultFloat = 0;    // Float
  int defaultInt = 0;        // Int
  bool defaultBool = false;  // Bool
};

struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
};

}  // namespace engine
