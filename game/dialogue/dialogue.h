#pragma once
// A click-through typewriter for a list of lines, apart from the dialogue
// manager: StartDialogue types the first line into the label; a left click
// while a line types shows it whole, a click on a whole line goes to the
// next, and a click on the whole last line deactivates the object. One lives
// at a time: a second one destroys its own object when it is made.
//
// Lines are typed by code point, so the label never holds half a UTF-8
// sequence; a character outside the basic plane takes two waits, because
// authored typing speeds count UTF-16 units. `textSpeed` is seconds of game
// time per unit; 0 types one character per frame.

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "engine/ui/canvas/rich_text_label.h"

namespace kemu {

class Dialogue : public engine::Component {
 public:
  // The live typewriter, or null once its object is destroyed.
  static Dialogue* Instance();

  engine::Ref<engine::RichTextLabel> textComponent;
  std::vector<std::string> lines;
  float textSpeed = 0;  // seconds per UTF-16 unit; 0: a character per frame
  int index = 0;        // the current line

  void StartDialogue();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  const std::string* CurrentLine() const;
  void SetLabel(const std::string& text);
  void TypeCurrentLine();
  void NextLine();
  engine::Routine TypeLine(std::string line);
};

}  // namespace kemu
