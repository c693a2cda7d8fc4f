/*
 * Runs a blinking face in its own small world and checks which renderer it picks, which texture it
 * shows and when the eyes change. Characters are assembled while inactive from named parts with
 * named textures, then woken, at which point the blink finds its face or disables itself. Changes
 * steps the world and notes the time of each switch, and the tests compare the gaps with fixed
 * durations or with a second random source replaying the same seed.
 */
#include "game/dialogue/parpadeo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/random.h"
#include "engine/render/mesh_renderer.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"

namespace kemu::test {
namespace {

constexpr double kDt = 1.0 / 60;
// A change is only seen at the end of a frame, so a measured gap can be off by one frame; the
// small extra covers rounding.
constexpr double kFrameSlack = kDt + 1e-6;

// The name is what matters: the open eyes are recognised by it, while the size is arbitrary.
std::shared_ptr<engine::Texture2D> Texture(const std::string& name) {
  auto t = std::make_shared<engine::Texture2D>(4, 4);
  t->SetName(name);
  return t;
}

// A renderer named `name` under `parent` whose shared material shows `texture`.
engine::MeshRenderer* FacePart(engine::Engine& e, engine::GameObject* parent, const std::string& name,
                               const std::string& texture, const char* shader = "Lit") {
  auto* r = e.CreateObject(name, &parent->transform())->AddComponent<engine::MeshRenderer>();
  auto m = std::make_shared<engine::Material>(engine::Shader::Find(shader));
  m->SetMainTexture(Texture(texture));
  r->SetSharedMaterial(m);
  return r;
}

// Members are built in the order written: the log capture comes before the world, so it also hears
// the world being created and destroyed, and the character needs the world to exist.
struct ParpadeoTest : ::testing::Test {
  engine::LogCapture log;
  TestWorld w;
  engine::GameObject* character = w.engine().CreateObject("Nubaro");
  std::shared_ptr<engine::Texture2D> closed = Texture("ojos_cerrados");

  // Builds the blink on an inactive character so its fields are set before it wakes.
  Parpadeo* Blink() {
    character->SetActive(false);
    auto* p = character->AddComponent<Parpadeo>();
    p->ojosCerrados = closed;
    character->SetActive(true);
    return p;
  }
  // Unscaled times at which the eyes changed, over `seconds`.
  std::vector<double> Changes(const Parpadeo& p, double seconds) {
    // Each entry marks a switch from the state before it. If the eyes are open at the call, even
    // positions are closings and odd ones openings.
    std::vector<double> out;
    bool was = p.estaCerrado();
    for (double t = 0; t < seconds; t += kDt) {
      w.Step(kDt);
      if (p.estaCerrado() != was) out.push_back(engine::Time::unscaledTime());
      was = p.estaCerrado();
    }
    return out;
  }
};

TEST_F(ParpadeoTest, BlinksWhileTalkingOnTheEnginesRandomSource) {
  engine::Animator* animator = AddTalkingAnimator(character);
  engine::MeshRenderer* face = FacePart(w.engine(), character, "Cara", "OJOS_abiertos");
  // Taken before the blink wakes, because the renderer then gets a material instance of its own
  // and this pointer would be harder to reach.
  const auto shared = face->sharedMaterial();
  Parpadeo* p = Blink();
  ASSERT_TRUE(p->estaListo());
  const auto open = p->ojosAbiertos;
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->name(), "OJOS_abiertos") << "the face's own texture, found by name";
  EXPECT_EQ(p->material(), face->sharedMaterial()) << "the renderer's own instance";
  EXPECT_NE(p->material(), shared);

  EXPECT_TRUE(Changes(*p, 2.0).empty()) << "no blinking while silent";
  animator->SetBool("IsTalking", true);
  const double talkFrom = engine::Time::unscaledTime();
  const std::vector<double> changes = Changes(*p, 20.0);
  // Even with the longest interval a cycle lasts 4.5 + 0.12 = 4.62 s, so 20 s bring about ten
  // changes and six is a cautious minimum that covers several draws.
  ASSERT_GE(changes.size(), 6u);

  // The same draws the blink makes, on the test world's seed.
  engine::Random replica(TestWorldOptions{}.randomSeed);
  EXPECT_NEAR(changes[0] - talkFrom, 0.6, kFrameSlack) << "the first blink";
  for (std::size_t i = 0; i + 1 < changes.size(); ++i) {
    SCOPED_TRACE(i);
    const double held = changes[i + 1] - changes[i];
    if (i % 2 == 0) {
      EXPECT_NEAR(held, 0.12, kFrameSlack) << "closed";
    } else {
      // One draw per open interval, in order. The first one must match the first interval after a
      // blink, so neither the silence before nor the fixed 0.6 s may use up a draw.
      const float drawn = replica.Range(1.5f, 4.5f);
      EXPECT_NEAR(held, drawn, kFrameSlack) << "open for a drawn interval";
      EXPECT_GE(held, 1.5 - kFrameSlack);
      EXPECT_LE(held, 4.5 + kFrameSlack);
    }
  }
  // Both slots the face's material has show the eyes; the shared one never changes.
  ASSERT_TRUE(w.StepUntil([&] { return p->estaCerrado(); }, 400, kDt));
  EXPECT_EQ(p->material()->GetTexture(engine::Material::kMainTexture), closed);
  EXPECT_EQ(p->material()->GetTexture(engine::Material::kBaseMap), closed);
  EXPECT_EQ(shared->mainTexture(), open);

  animator->SetBool("IsTalking", false);
  w.Step(kDt);
  EXPECT_FALSE(p->estaCerrado()) << "silence opens the eyes at once";
  EXPECT_EQ(p->material()->mainTexture(), open);
}

TEST_F(ParpadeoTest, WithoutAnAnimatorItBlinksAllTheTime) {
  FacePart(w.engine(), character, "head", "ojos", "Standard");
  Parpadeo* p = Blink();
  // The flag asks for blinking only while talking, yet without an animator there is nothing to
  // report speech, and the eyes blink anyway.
  ASSERT_TRUE(p->soloAlHablar);
  const double from = engine::Time::unscaledTime();
  const std::vector<double> changes = Changes(*p, 3.0);
  // Three seconds hold at least the closing at 0.6 s and the opening near 0.72 s.
  ASSERT_GE(changes.size(), 2u);
  EXPECT_NEAR(changes[0] - from, 0.6, kFrameSlack);
  EXPECT_FALSE(p->material()->HasTexture(engine::Material::kBaseMap)) << "a slot the material lacks stays out";
}

TEST_F(ParpadeoTest, FindsTheFaceByNameOrSwitchesItselfOff) {
  struct Part {
    const char* name;
    const char* texture;
  };
  struct Case {
    const char* what;
    std::vector<Part> parts;
    bool closedEyes;
    const char* face;     // expected renderer's object name; null: none
    const char* warning;  // null: set up
  };
  // In the first row the body has eyes in its texture but no face name, and the head has the name
  // but no eyes, so the third part wins despite coming last. Upper-case HEAD and OJOS show that
  // case is ignored.
  const Case cases[] = {
      {"the face with eyes wins",
       {{"Cuerpo", "ojos"}, {"cabeza", "piel"}, {"Cara", "OJOS_azules"}},
       true,
       "Cara",
       nullptr},
      {"else the first face", {{"HEAD", "piel"}, {"caca", "piel"}}, true, "HEAD", nullptr},
      {"no face", {{"Cuerpo", "ojos"}}, true, nullptr, ": no se encontro la malla de la cara."},
      {"no closed eyes", {{"cara", "ojos"}}, false, "cara", ": faltan las texturas de ojos abiertos/cerrados."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::GameObject* o = w.engine().CreateObject("Personaje");
    o->SetActive(false);
    for (const Part& part : c.parts) FacePart(w.engine(), o, part.name, part.texture);
    engine::Renderer* found = Parpadeo::FindFaceRenderer(*o);
    EXPECT_EQ(found ? found->gameObject().name() : std::string("none"), c.face ? c.face : "none");
    auto* p = o->AddComponent<Parpadeo>();
    if (c.closedEyes) p->ojosCerrados = closed;
    // Cleared before waking, so the warning count belongs to this row alone.
    log.clear();
    o->SetActive(true);
    EXPECT_EQ(p->estaListo(), c.warning == nullptr);
    EXPECT_EQ(p->enabled(), c.warning == nullptr);
    // For rows that expect no warning the text is cut to the bare tag, so any warning carrying it
    // would break the expected count of 0.
    const std::string warning = c.warning ? std::string("[Parpadeo] Personaje") + c.warning : "[Parpadeo]";
    EXPECT_EQ(log.count(engine::LogLevel::Warning, warning), c.warning ? 1 : 0);
  }
}

}  // namespace
}  // namespace kemu::test
