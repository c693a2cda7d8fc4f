#include "game/accounts/kemu_session_store.h"

#include "engine/store/preference_store.h"

namespace kemu {

std::int32_t KemuSessionStore::IdJugador() { return engine::Prefs::GetInt(IdJugadorKey, 0); }

}  // namespace kemu
