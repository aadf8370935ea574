// The hive file is whatever the fuzzer writes; the program then loads and
// saves through the store on it, as it would on a hive someone else damaged
// or replaced. Registry errors are the expected answer to a bad file; a
// crash, a leak, undefined behaviour or any other exception is a finding.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>

#include "TRegistry.h"
#include "forecast_store.h"
#include "fuzz_scratch.h"

namespace {

using selvora::ERegistryException;
using selvora::ForecastStore;
using selvora::TextView;

void TryLoad(const ForecastStore& store, TextView name) {
  try {
    (void)store.Load(name);
  } catch (const ERegistryException&) {
    // a value of another type
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const selvora::fuzz::ScratchFolder scratch;
  const std::filesystem::path hive = scratch.FreshHive();
  {
    std::ofstream out(hive, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  const ForecastStore store([&hive] { return std::make_unique<TRegistry>(hive); });
  // Names the seed hive holds (in another case, too), and one it does not.
  TryLoad(store, u"AnnaMai - 2013");
  TryLoad(store, u"JÜRGENMÄRZ - 2012");
  TryLoad(store, u"ZahlMai - 2013");
  try {
    store.Save(u"BertaJuni - 2014", u"012345678876543210");
  } catch (const ERegistryException&) {
    // the file is no sound hive
  }
  TryLoad(store, u"BertaJuni - 2014");
  return 0;
}
