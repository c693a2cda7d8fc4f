#pragma once
// Signing in from the command line (`kemu --login EMAIL`, the password from
// the environment), until the game has its login screen: the same request
// and the same records a login keeps (session, guardian state, the remembered
// login for renewals, the player's score), and one line saying who signed in
// and until when; afterwards, each total the server reports. Neither the
// password nor the token is ever logged.

#include <cstdint>
#include <string>

#include "engine/base/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/accounts/kemu_api_records.h"

namespace engine {
class Engine;
}

namespace kemu {

class GameManager;

class KemuInicioDeConsola : public engine::Component {
 public:
  // A console run's backend and sign-in, each empty when not asked for.
  struct Arranque {
    std::string backend;  // origin (https); empty: the built-in one
    std::string caFile;   // PEM authorities the backend is trusted by; empty: the system's
    std::string email;    // sign in as this player; empty: no sign-in
    std::string password;
  };

  // Creates the persistent object that signs in as soon as it starts.
  static void Lanzar(engine::Engine& engine, std::string email, std::string password);
  // Adds the start hooks of a console run: the backend is set after the
  // first wave, which puts every setting back to its default, and before
  // anything is sent; the sign-in starts once the first scene is loaded.
  static void RegistrarArranque(engine::Engine& engine, Arranque arranque);

  void Start() override;
  void OnDestroy() override;
  bool terminado() const { return terminado_; }

 private:
  void AlResponder(const LoginResult& result);
  void AnunciarTotalDelServidor(std::int32_t total);

  std::string email_;
  std::string password_;
  bool terminado_ = false;
  engine::Ref<GameManager> manager_;
  engine::ListenerId totalCambiado_ = 0;
};

}  // namespace kemu
