#include "engine/base/log.h"
int main() { engine::Log::Info("kemu"); return 0; }
