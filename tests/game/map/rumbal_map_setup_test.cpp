// The map set-up's creation and start: grades, cache version, provider
// address, mesh coverage, orbit, colours, input and the world scale.

#include "game/map/rumbal_map_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/base/log.h"
#include "engine/device/device_info.h"
#include "engine/mapview/tile_manager.h"
#include "engine/store/preference_store.h"
#include "game/core/kemu_device_memory.h"
#include "game/map/kemu_tile_texture_optimizer.h"
#include "tests/support/test_world.h"

namespace kemu::test {
namespace {

using kemu::KemuDeviceTier;
using kemu::RumbalMapSetup;

// A map object with its neighbouring components but no set-up yet, so a test can change the
// provider address, the cache folder or the device before Create. The defaults describe a
// high-grade device with 8000 MB and 8 cores; tests pass smaller numbers for a low one.
struct SetupFixture {
  explicit SetupFixture(std::string dataPath = {}, int ramMB = 8000, int cores = 8)
      : world(TestWorldOptions{dataPath, ramMB, cores}) {
    // Set before Create because the mesh size depends on the aspect: 2400/1080 leads to the 840
    // units that the start test expects.
    world.engine().device().SetScreenSize(1080, 2400);
    obj = world.engine().CreateObject("Map");
    obj->SetTag("Map");
    view = obj->AddComponent<engine::MapView>();
    tiles = obj->AddComponent<engine::TileSetControl>();
    orbit = obj->AddComponent<engine::CameraOrbit>();
    input = obj->AddComponent<engine::MapInputController>();
    cache = obj->AddComponent<engine::TileCache>();
    // The folder hangs from the world's data path, so a second fixture given the same path finds
    // the tiles an earlier one left.
    cache->SetStorageFolder(world.dataPath() + "/tiles");
  }
  // Runs the set-up's whole start: `before` changes fields while the object is inactive,
  // activation wakes the component, and one frame lets its start work finish. What the start reads
  // from the neighbours must therefore be set before this call.
  RumbalMapSetup* Create(const std::function<void(RumbalMapSetup&)>& before = {}) {
    // Fields are set before creation, as a scene would: add on an inactive object, then activate.
    obj->SetActive(false);
    setup = obj->AddComponent<RumbalMapSetup>();
    if (before) before(*setup);
    obj->SetActive(true);
    world.Step();
    return setup;
  }

  // The raw pointers below refer to objects living in this world and are not deleted here. `setup`
  // stays null until Create.
  TestWorld world;
  engine::GameObject* obj = nullptr;
  engine::MapView* view = nullptr;
  engine::TileSetControl* tiles = nullptr;
  engine::CameraOrbit* orbit = nullptr;
  engine::MapInputController* input = nullptr;
  engine::TileCache* cache = nullptr;
  RumbalMapSetup* setup = nullptr;
};

// Calls ResolverGama directly, with no scene object. The rows sit on the edges: 6000 MB is still
// high geometry and 5999 is already medium.
TEST(RumbalMapSetupTest, DeviceGradesFollowRamAndTier) {
  struct Case {
    int ram;
    KemuDeviceTier tier;
    // Tile size asked for the low grade. 768 is kept and turns the 2x tiles on, while 300 is
    // raised to 512 and leaves them off.
    int tileBaja;
    // Only the beginning of the text, so the last row can stop after the geometry grade.
    const char* info;
    int texture, tileRes;
    bool use2x;
    float budgetMs;
    int downloads, memMB;
  };
  const Case cases[] = {
      {6000, KemuDeviceTier::High, 512, "geometria ALTA (RAM 6000MB) -> 4096px, area x2 | memoria ALTA", 4096, 512,
       false, 8, 3, 2},
      {5999, KemuDeviceTier::Mid, 512, "geometria MEDIA (RAM 5999MB) -> 3072px, area x2.2 | memoria MEDIA", 3072, 512,
       false, 6, 2, 1},
      {2048, KemuDeviceTier::Low, 768, "geometria BAJA (RAM 2048MB) -> 2048px, area x2.4 | memoria BAJA", 2048, 768,
       true, 4, 2, 1},
      {3499, KemuDeviceTier::Low, 300, "geometria BAJA", 2048, 512, false, 4, 2, 1},
  };
  TestWorld world;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ram);
    // A new object per row, so no effective value can carry over from the row before.
    RumbalMapSetup s;
    s.resolucionTileGamaBaja = c.tileBaja;
    s.ResolverGama(c.ram, c.tier);
    // rfind from position 0 can match only at the start, which makes this a starts-with check.
    EXPECT_EQ(s.detectedTierInfo.rfind(c.info, 0), 0u) << s.detectedTierInfo;
    EXPECT_EQ(s.effectiveTextureRes, c.texture);
    EXPECT_EQ(s.effectiveTileRes, c.tileRes);
    EXPECT_EQ(s.effectiveUse2x, c.use2x);
    EXPECT_FLOAT_EQ(s.effectivePresupuestoMs, c.budgetMs);
    EXPECT_EQ(s.effectiveMaxDownloads, c.downloads);
    EXPECT_EQ(s.effectiveMemCacheMB, c.memMB);
    EXPECT_EQ(s.effectiveParentLevels, 1);
    EXPECT_EQ(s.effectiveNivelesPrecarga, 2);
  }
  RumbalMapSetup high;
  high.ResolverGama(8000, KemuDeviceTier::High);
  // The text gives two download limits, 3 for normal use and 8 while loading; the start test below
  // sees the 8.
  EXPECT_NE(
      high.detectedTierInfo.find("memoria ALTA: tiles 512px (descarga 512), padres 1, aniso 16/ForceEnable, cache 66 "
                                 "tiles, descargas 3 (carga 8), precarga 2 niveles, cola 6, msaa sin tocar"),
      std::string::npos)
      << high.detectedTierInfo;
  // With automatic quality off, the asked texture size wins over the grade but is held between
  // 1024 and 4096: 8192 becomes 4096 and 512 becomes 1024.
  for (auto [asked, expected] : {std::pair{8192, 4096}, {512, 1024}}) {
    RumbalMapSetup manual;
    manual.autoQualityByDeviceTier = false;
    manual.meshTextureResolution = asked;
    manual.ResolverGama(8000, KemuDeviceTier::High);
    EXPECT_EQ(manual.effectiveTextureRes, expected);
    EXPECT_EQ(manual.detectedTierInfo, "MANUAL: " + std::to_string(expected) + "px, tiles 512px");
  }
}

// The key joins the version and the tile size in pixels, 1024 with 2x and 512 without. Either one
// changing clears the cache: "2-1024" read without 2x is stale although the version is still 2.
TEST(RumbalMapSetupTest, CacheVersionDecision) {
  struct Case {
    int stored;
    const char* key;
    int version;
    bool use2x;
    bool clear;
  };
  const Case cases[] = {{-1, "", 2, true, true},
                        {2, "2-1024", 2, true, false},
                        {2, "2-1024", 2, false, true},
                        {1, "1-512", 2, false, true},
                        {2, "2-512", 2, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " " + c.key);
    EXPECT_EQ(RumbalMapSetup::CacheDesactualizada(c.stored, c.key, c.version, c.use2x), c.clear);
  }
}

// Four app starts over one folder, which carries both the tiles and the preferences from block to
// block. The order matters: each block relies on what the previous one stored.
TEST(RumbalMapSetupTest, CacheIsClearedOncePerVersionAndAFailedClearIsRetriedNextStart) {
  TempFolder folder;
  auto tileFile = [&] { return folder.path() + "/tiles/7/16/1_1.tile"; };
  // Creates the folders again each time, since a clear may have removed them.
  auto plantTile = [&] {
    std::filesystem::create_directories(folder.path() + "/tiles/7/16");
    std::ofstream(tileFile()) << "png";
  };
  {
    SetupFixture f(folder.path());
    plantTile();
    f.Create();
    EXPECT_FALSE(std::filesystem::exists(tileFile())) << "first run clears";
    EXPECT_EQ(engine::Prefs::GetInt(RumbalMapSetup::CacheVersionPrefsKey, -1), 2);
    EXPECT_EQ(engine::Prefs::GetString(RumbalMapSetup::CacheKeyPrefsKey), "2-512");
  }
  {
    SetupFixture f(folder.path());
    plantTile();
    f.Create();
    EXPECT_TRUE(std::filesystem::exists(tileFile())) << "same version and tile size: nothing cleared";
  }
  {
    // No tile is planted here or in the next block. The one from the second start survives this
    // run, because the cache is pointed elsewhere.
    SetupFixture f(folder.path());
    // A cache folder that cannot be listed: the clear fails.
    f.cache->SetStorageFolder(folder.path() + "/not-a-folder");
    // An ordinary file where the folder should be is what makes the listing fail.
    std::ofstream(folder.path() + "/not-a-folder") << "x";
    engine::LogCapture log;
    f.Create([](RumbalMapSetup& s) { s.mapStyleCacheVersion = 3; });
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "[MapSetup] No se pudo borrar el cache de tiles: "), 1);
    // The new version is written only after a clear that worked. With 2 still stored, the next
    // start compares 2 with 3 and tries again.
    EXPECT_EQ(engine::Prefs::GetInt(RumbalMapSetup::CacheVersionPrefsKey, -1), 2) << "kept for the retry";
  }
  {
    SetupFixture f(folder.path());
    engine::LogCapture log;
    f.Create([](RumbalMapSetup& s) { s.mapStyleCacheVersion = 3; });
    EXPECT_EQ(log.count(engine::LogLevel::Info, "[MapSetup] Cache de tiles borrado (version 2 -> 3)."), 1);
    EXPECT_FALSE(std::filesystem::exists(tileFile()));
    EXPECT_EQ(engine::Prefs::GetInt(RumbalMapSetup::CacheVersionPrefsKey, -1), 3);
  }
}

// The 2x mark goes at the end of the path, before any query, and is not added twice. An address
// whose path carries /512/ stays as it is in both directions.
TEST(RumbalMapSetupTest, ProviderAddressRewrite) {
  struct Case {
    const char* in;
    const char* with2x;
    const char* without;
  };
  const Case cases[] = {
      {"https://tiles.example/{z}/{x}/{y}.png", "https://tiles.example/{z}/{x}/{y}.png@2x",
       "https://tiles.example/{z}/{x}/{y}.png"},
      {"https://t.example/{z}/{x}/{y}?key=K", "https://t.example/{z}/{x}/{y}@2x?key=K",
       "https://t.example/{z}/{x}/{y}?key=K"},
      {"https://t.example/{z}/{x}/{y}@2x.png?a=1", "https://t.example/{z}/{x}/{y}@2x.png?a=1",
       "https://t.example/{z}/{x}/{y}.png?a=1"},
      {"https://t.example/tiles/512/{z}/{x}/{y}?k=1", "https://t.example/tiles/512/{z}/{x}/{y}?k=1",
       "https://t.example/tiles/512/{z}/{x}/{y}?k=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(RumbalMapSetup::ConMarca2x(c.in), c.with2x);
    EXPECT_EQ(RumbalMapSetup::QuitarMarca2x(c.in), c.without);
  }
  // The second half checks the same rewrite through a real start: the low device loses the mark,
  // and the high one, asked for 1024px tiles, gains it.
  SetupFixture low({}, 2048, 2);
  low.view->providerUrl = "https://t.example/{z}/{x}/{y}@2x?k=1";
  low.Create();
  EXPECT_EQ(low.view->providerUrl, "https://t.example/{z}/{x}/{y}?k=1");
  SetupFixture high;
  high.view->providerUrl = "https://t.example/{z}/{x}/{y}?k=1";
  high.Create([](RumbalMapSetup& s) {
    s.resolucionTileGamaAlta = 1024;
    s.tileResolutionMultiplier = 2;
  });
  EXPECT_EQ(high.view->providerUrl, "https://t.example/{z}/{x}/{y}@2x?k=1");
}

// The size is distance * perUnit * margin * the longer side over the shorter, so turning the
// screen changes nothing: 140 * 2 * 1.35 * (2400/1080) = 840. The third row gives 140 and is
// raised to 400; the last gives 15120 and is cut to 8000. Texture sizes are held between 1024 and
// 4096.
TEST(RumbalMapSetupTest, MeshCoverage) {
  struct Case {
    float aspect, perUnit, margin;
    int tex;
    float size;
    int texOut;
  };
  const Case cases[] = {
      {1080.0f / 2400.0f, 2.0f, 1.35f, 4096, 840.0f, 4096},  // high grade, portrait
      {2400.0f / 1080.0f, 2.0f, 1.35f, 4096, 840.0f, 4096},  // the same screen held landscape
      {1.0f, 1.0f, 1.0f, 512, 400.0f, 1024},                 // clamped up
      {4.0f, 9.0f, 3.0f, 8192, 8000.0f, 4096},               // clamped down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    const auto r = RumbalMapSetup::CalcularCobertura(c.aspect, 140, c.perUnit, c.margin, c.tex);
    EXPECT_NEAR(r.sizeUnits, c.size, 0.01f);
    EXPECT_EQ(r.texturePx, c.texOut);
  }
}

TEST(RumbalMapSetupTest, StartPreparesOrbitColoursTileSetInputAndDownloads) {
  SetupFixture f;
  f.Create();
  EXPECT_FLOAT_EQ(f.orbit->tilt, 45);
  EXPECT_FLOAT_EQ(f.orbit->distance, 140);
  EXPECT_TRUE(f.orbit->lockTilt);
  EXPECT_FALSE(f.orbit->lockYaw);
  EXPECT_EQ(f.view->emptyTileColor, engine::Color::FromBytes(239, 247, 246, 255));
  EXPECT_EQ(f.view->parentLevels, 1);
  EXPECT_EQ(f.tiles->textureWidth(), 4096);
  EXPECT_NEAR(f.tiles->sizeX(), 840.0f, 0.01f);
  EXPECT_FALSE(f.tiles->compressTextures) << "the optimizer compresses";
  EXPECT_TRUE(kemu::KemuTileTextureOptimizer::Activo());
  EXPECT_TRUE(kemu::KemuTileTextureOptimizer::ModoCargaInicial);
  // The limit for the initial load, still in force after the first frame; the high grade's normal
  // limit is 3.
  EXPECT_EQ(engine::TileManager::maxConcurrentDownloads(), 8);
  EXPECT_EQ(f.cache->memoryCacheSizeMB(), 2);
  EXPECT_EQ(engine::TextureSettings::anisotropicFiltering(), engine::AnisotropicFiltering::ForceEnable);
  // The input component starts disabled, yet its zoom check is already installed and is called
  // directly below.
  EXPECT_FALSE(f.input->enabled());
  EXPECT_FALSE(f.input->allowUserControl);
  EXPECT_TRUE(f.input->allowZoom);
  EXPECT_FALSE(f.input->zoomInOnDoubleTap);
  // A pinch to 18.4 with minimum 19 is refused and the view put at 19.
  f.view->SetZoom(19.5f);
  ASSERT_TRUE(f.input->OnValidateZoom);
  EXPECT_FALSE(f.input->OnValidateZoom(engine::MapZoomSource::Gesture, 18.4f));
  EXPECT_FLOAT_EQ(f.view->zoom(), 19.0f);
  EXPECT_TRUE(f.input->OnValidateZoom(engine::MapZoomSource::Gesture, 19.7f));
  // Tile sampling follows the set-up's filter and anisotropic level.
  engine::Texture2D material(4, 4);
  f.setup->ApplyTileSampling(nullptr, &material);
  EXPECT_EQ(material.filterMode, engine::FilterMode::Trilinear);
  EXPECT_EQ(material.anisoLevel, 16);
}

// Guards the rule that a building keeps its authored scale at the reference zoom and halves with
// each zoom level below it.
TEST(RumbalMapSetupTest, BuildingKeepsItsAuthorSizeAtTheReferenceZoom) {
  SetupFixture f;
  f.Create();
  const double lat = 43.7314, lon = 7.4206;
  const double reference = f.setup->UnidadesPorMetroDeReferencia(lat);
  ASSERT_GT(reference, 0);
  // The centre has to be at the building before measuring.
  f.view->SetCenter(lon, lat);
  // A building's scale is (world units per metre here) / reference, times its authored scale.
  auto zoomMultiplier = [&] {
    const engine::Vector3 a = f.tiles->GeoToWorld(lon, lat);
    // One degree of latitude is about 111320 metres, so this point lies about one metre north and
    // the distance between the two is world units per metre.
    const engine::Vector3 b = f.tiles->GeoToWorld(lon, lat + 1.0 / 111320.0);
    return engine::Vector3::Distance(a, b) / reference;
  };
  // The lambda measures at the view's current zoom, so SetZoom must come before each call.
  f.view->SetZoom(f.setup->maxZoom);
  EXPECT_NEAR(zoomMultiplier(), 1.0, 2e-3);
  f.view->SetZoom(19);
  // One level down, a metre covers half as many world units: 0.5 of the reference.
  EXPECT_NEAR(zoomMultiplier(), 0.5, 1e-3);
  RecordProperty("UnitsPerMeterAtZoom20Monaco", std::to_string(reference));
}

}  // namespace
}  // namespace kemu::test
