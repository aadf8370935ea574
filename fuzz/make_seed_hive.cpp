// Writes a small hive the way the program does, for fuzz/corpus/hive_file:
//   make_seed_hive fuzz/corpus/hive_file/program-hive.sqlite3
#include <cstdio>
#include <filesystem>

#include "TRegistry.h"
#include "forecast_store.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s HIVE-FILE\n", argv[0]);
    return 2;
  }
  const std::filesystem::path file = argv[1];
  if (std::filesystem::exists(file)) {
    std::fprintf(stderr, "%s exists; not overwriting it\n", argv[1]);
    return 1;
  }
  const selvora::ForecastStore store([&file] { return std::make_unique<TRegistry>(file); });
  store.Save(u"AnnaMai - 2013", u"012345678876543210");
  store.Save(u"JürgenMärz - 2012", u"888888888000000000");
  store.Save(u"Anna 😀Jänner - 2026", u"314159265358979323");
  // One value of another type, so the data-type check is in reach too.
  TRegistry registry(file);
  registry.SetRootKey(selvora::RegistryRoot::LocalMachine);
  if (!registry.OpenKey(selvora::ForecastStore::kKey, false)) return 1;
  registry.WriteInteger(u"ZahlMai - 2013", 42);
  return 0;
}
