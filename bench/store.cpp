// The forecast store at scale: Load and Save exactly as the program does them
// (ForecastStore over TRegistry: a new accessor per operation that opens the
// key, does one read or write and is released), on emulated hives of 10,
// 10,000 and 1,000,000 records.
//
// Environment:
//   SELVORA_BENCH_DATA   folder for the hives (default: bench-data); a hive
//                        already there with the right record count is reused
//   SELVORA_BENCH_SIZES  record counts, comma-separated (default: 10,10000,1000000)
//
// Benchmarks (wall time per operation):
//   Load/N     one stored forecast read back
//   Save/N     one stored forecast replaced by another (the record count stays N)
//   OpenKey/N  only the accessor's open and release, no read or write: what
//              every operation pays before it does its work
//   LoadMillionCharacterName/N, SaveMillionCharacterName/N (smallest hive
//              only)  a pasted first name of 1,000,000 characters: record
//              name, lookup, and the save refused with its error message
//   LoadBesideLog/M  a load on a 10-record hive in WAL mode with a sound
//              write-ahead log of M MiB beside it, not yet folded (left by an
//              earlier version, or by a tool that kept the log from being
//              folded): SQLite's own reading of the log and, at a save, its
//              fold; the log is on the disk before the clock starts, as
//              one left by a killed copy is by the next start. Counters: the
//              process's peak resident memory before and after (run it alone,
//              with SELVORA_BENCH_SIZES=10, so that building the big hives
//              does not set the peak)
//   SaveBesideLog/M  the same with a save instead of the load (which also
//              puts the hive back into rollback mode)
//   SELVORA_BENCH_LOG_MIB  log sizes in MiB for these two, comma-separated
//              (default: 256,1024; 0 leaves them out)
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "TRegistry.h"
#include "registry_common.h"
#include "forecast.h"
#include "forecast_store.h"
#include "registry_fold.h"
#include "support/sqlite_file.h"
#include "support/test_hive.h"

namespace {

namespace fs = std::filesystem;
using selvora::ForecastStore;
using selvora::Text;
using selvora::TextView;
using selvora::testing::StoreOn;

constexpr int kProbeNames = 64;  // the operations cycle over this many records, spread over the hive

// Record i: a first name and a month label, as the program forms record names.
Text NameOf(long long i) {
  const selvora::CalendarDate month{2012 + static_cast<int>(i / 12 % 30), 1 + static_cast<int>(i % 12), 1};
  return selvora::RecordName(u"Kunde" + selvora::DecimalText(i / 12), selvora::MonthLabel(month));
}

// Its forecast: eighteen digits 0..8, drawn from the record number.
Text ForecastOf(long long i) {
  auto bits = static_cast<unsigned long long>(i) + 0x9E3779B97F4A7C15ULL;  // splitmix64
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ULL;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBULL;
  bits ^= bits >> 31;
  Text forecast(18, u'0');
  for (char16_t& c : forecast) {
    c = static_cast<char16_t>(u'0' + bits % 9);
    bits /= 9;
  }
  return forecast;
}

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

// Plain SQLite on a hive file, the tests' own wrapper.
using Db = selvora::testing::SqliteFile;

// The row of a value as the hive holds it (fold, name, type, data), or empty.
std::vector<std::vector<unsigned char>> RowOf(const Db& db, TextView name) {
  sqlite3_stmt* st = nullptr;
  std::vector<std::vector<unsigned char>> row;
  const auto fold = selvora::registry::EncodeText(selvora::registry::Fold(name), false);
  if (sqlite3_prepare_v2(db.get(), "SELECT fold, name, type, data FROM hive_value WHERE fold = ?1", -1, &st, nullptr) ==
          SQLITE_OK &&
      sqlite3_bind_blob(st, 1, fold.data(), static_cast<int>(fold.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < 4; ++c) {
      if (c == 2) {
        row.push_back({static_cast<unsigned char>(sqlite3_column_int(st, c))});
        continue;
      }
      const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st, c));
      row.emplace_back(p, p + sqlite3_column_bytes(st, c));
    }
  }
  sqlite3_finalize(st);
  return row;
}

// A hive of `records` forecasts. The program itself creates the file, its
// schema and its key and writes the first record; the rest go in through the
// same table in one transaction, in shuffled order (as users add them), with
// exactly the bytes the program writes (checked against its first record).
void BuildHive(const fs::path& file, long long records) {
  std::printf("bench_store: building %s (%lld records)...\n", file.c_str(), records);
  std::fflush(stdout);
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
  fs::create_directories(file.parent_path());
  {
    TRegistry registry(file);
    registry.SetRootKey(selvora::RegistryRoot::LocalMachine);
    if (!registry.OpenKey(ForecastStore::kKey, true)) Fail("TRegistry cannot create " + file.string());
    registry.WriteString(NameOf(0), ForecastOf(0));
  }
  const Db db(file, SQLITE_OPEN_READWRITE);
  const std::vector<std::vector<unsigned char>> expected = {
      selvora::registry::EncodeText(selvora::registry::Fold(NameOf(0)), false),
      selvora::registry::EncodeText(NameOf(0), false),
      {1},
      selvora::registry::EncodeText(ForecastOf(0), true)};
  if (RowOf(db, NameOf(0)) != expected) Fail("the bulk encoding differs from what TRegistry writes");

  const long long key = db.Int("SELECT id FROM hive_key WHERE root = 'HKEY_LOCAL_MACHINE'");
  db.Exec("PRAGMA cache_size = -1048576");  // this connection only: 1 GiB of page cache while building
  db.Exec("PRAGMA synchronous = OFF");
  std::vector<long long> order(static_cast<std::size_t>(records - 1));
  std::iota(order.begin(), order.end(), 1);
  std::shuffle(order.begin(), order.end(), std::mt19937_64(20120110));
  db.Exec("BEGIN");
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db.get(), "INSERT INTO hive_value(key, fold, name, type, data) VALUES(?1, ?2, ?3, 1, ?4)", -1,
                         &insert, nullptr) != SQLITE_OK) {
    Fail(sqlite3_errmsg(db.get()));
  }
  for (const long long i : order) {
    const Text name = NameOf(i);
    const auto fold = selvora::registry::EncodeText(selvora::registry::Fold(name), false);
    const auto spelled = selvora::registry::EncodeText(name, false);
    const auto data = selvora::registry::EncodeText(ForecastOf(i), true);
    sqlite3_bind_int64(insert, 1, key);
    sqlite3_bind_blob(insert, 2, fold.data(), static_cast<int>(fold.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 3, spelled.data(), static_cast<int>(spelled.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 4, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) {
      sqlite3_finalize(insert);
      Fail(std::string("insert: ") + sqlite3_errmsg(db.get()));
    }
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  db.Exec("COMMIT");
  db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// A hive built earlier is reused when it is still a hive of `records` records.
bool UsableHive(const fs::path& file, long long records) {
  if (!fs::exists(file)) return false;
  try {
    const Db db(file, SQLITE_OPEN_READONLY);
    return db.Int("PRAGMA application_id") == 0x53454C56 && db.Int("PRAGMA user_version") == 1 &&
           db.Int("SELECT count(*) FROM hive_key WHERE root = 'HKEY_LOCAL_MACHINE'") == 1 &&
           db.Int("SELECT count(*) FROM hive_value") == records;
  } catch (const std::exception&) {
    return false;
  }
}

struct Hive {
  long long records;
  fs::path file;
  std::vector<Text> probes;  // records the operations use, spread over the whole hive
};

Hive PrepareHive(const fs::path& folder, long long records) {
  Hive hive{records, folder / ("hive-" + std::to_string(records) + ".sqlite3"), {}};
  if (!UsableHive(hive.file, records)) BuildHive(hive.file, records);
  const long long count = std::min<long long>(kProbeNames, records);
  for (long long k = 0; k < count; ++k) hive.probes.push_back(NameOf(k * records / count));
  // The program must find every probe record, in one session of its accessor
  // (every session checks the whole hive first, which is slow on a big one).
  TRegistry registry(hive.file);
  registry.SetRootKey(selvora::RegistryRoot::LocalMachine);
  if (!registry.OpenKey(ForecastStore::kKey, false)) Fail("the program cannot open " + hive.file.string());
  for (const Text& name : hive.probes) {
    if (registry.ReadString(name).size() != 18) {
      Fail("the program cannot read " + selvora::ToUtf8(name) + " in " + hive.file.string());
    }
  }
  return hive;
}

void Load(benchmark::State& state, const Hive* hive) {
  const ForecastStore store = StoreOn(hive->file);
  std::size_t k = 0;
  for (auto _ : state) {
    Text forecast = store.Load(hive->probes[k++ % hive->probes.size()]);
    benchmark::DoNotOptimize(forecast);
    if (forecast.size() != 18) {
      state.SkipWithError("a stored forecast was not found");
      break;
    }
  }
  state.counters["records"] = static_cast<double>(hive->records);
}

// Every save writes a forecast its record has not held before: SQLite skips
// writing a row that does not change, so saving what is already stored would
// measure no write at all. The count goes on across the calls Google
// Benchmark makes, and starts at a random place in every process.
long long NextSave() {
  static long long next = static_cast<long long>(std::random_device{}() >> 1) * 1000003;
  return next++;
}

void Save(benchmark::State& state, const Hive* hive) {
  const ForecastStore store = StoreOn(hive->file);
  for (auto _ : state) {
    const long long n = NextSave();
    try {
      store.Save(hive->probes[static_cast<std::size_t>(n) % hive->probes.size()], ForecastOf(n));
    } catch (const selvora::ERegistryException& e) {
      state.SkipWithError(e.what());
      break;
    }
  }
  state.counters["records"] = static_cast<double>(hive->records);
}

// A pasted first name of a million characters: the store's share of what
// the user waits for (the record name, the length check, the lookup or the
// refused save with its error message); the field and the error box are the
// window's share.
// Built anew for every operation, as the program builds the record name from
// the field at every month pick and save.
Text MillionCharacterName() { return selvora::RecordName(Text(1'000'000, u'y'), selvora::MonthLabel({2013, 5, 1})); }

void LoadMillionCharacterName(benchmark::State& state, const Hive* hive) {
  const ForecastStore store = StoreOn(hive->file);
  for (auto _ : state) {
    Text forecast = store.Load(MillionCharacterName());
    benchmark::DoNotOptimize(forecast);
  }
}

void SaveMillionCharacterName(benchmark::State& state, const Hive* hive) {
  const ForecastStore store = StoreOn(hive->file);
  for (auto _ : state) {
    try {
      store.Save(MillionCharacterName(), ForecastOf(1));
      state.SkipWithError("a million-character name was saved");
      break;
    } catch (const selvora::ERegistryException& e) {
      benchmark::DoNotOptimize(e.Message().size());
    }
  }
}

// The program's key opened by a new accessor, which is then released.
bool OpensAndReleasesKey(const fs::path& hive) {
  TRegistry registry(hive);
  registry.SetRootKey(selvora::RegistryRoot::LocalMachine);
  return registry.OpenKey(ForecastStore::kKey, true);
}

void OpenKey(benchmark::State& state, const Hive* hive) {
  for (auto _ : state) {
    if (!OpensAndReleasesKey(hive->file)) {
      state.SkipWithError("the key cannot be opened");
      break;
    }
  }
  state.counters["records"] = static_cast<double>(hive->records);
}

// A hive of 10 records with a log of at least `mib` MiB beside it, every
// frame of it sound: transactions that store a large binary value and remove
// it again, so the hive's contents at the end are the ten records. Kept as a
// pattern that each run copies.
struct LoggedHive {
  long long mib;
  fs::path pattern;  // the database; its log is pattern + "-wal"
  fs::path work;     // the copy each iteration loads from
  Text probe;
};

LoggedHive PrepareLoggedHive(const fs::path& folder, long long mib) {
  LoggedHive hive{mib, folder / ("logged-" + std::to_string(mib) + ".sqlite3"),
                  folder / ("logged-" + std::to_string(mib) + "-work.sqlite3"), NameOf(0)};
  const fs::path log = hive.pattern.string() + "-wal";
  const auto wanted = static_cast<std::uintmax_t>(mib) << 20;
  if (fs::exists(hive.pattern) && fs::exists(log) && fs::file_size(log) >= wanted) return hive;
  std::printf("bench_store: building %s with a log of %lld MiB...\n", hive.pattern.c_str(), mib);
  std::fflush(stdout);
  BuildHive(hive.pattern, 10);
  const Db db(hive.pattern, SQLITE_OPEN_READWRITE);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  db.Exec("PRAGMA journal_mode = WAL");
  db.Exec("PRAGMA wal_autocheckpoint = 0");
  db.Exec("PRAGMA synchronous = OFF");
  while (!fs::exists(log) || fs::file_size(log) < wanted) {
    db.Exec(
        "INSERT INTO hive_value(key, fold, name, type, data) "
        "SELECT id, x'46', x'4600', 3, zeroblob(16777216) FROM hive_key WHERE root = 'HKEY_LOCAL_MACHINE'");
    db.Exec("DELETE FROM hive_value WHERE fold = x'46'");
  }
  return hive;
}

double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A copy of `from` that is on the disk, not only in the page cache: a log a
// killed copy left behind has long been written out by the time the program
// next runs, so the fold does not pay for the copy's own write-out.
void CopyToDisk(const fs::path& from, const fs::path& to) {
  fs::copy_file(from, to);
  const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) Fail("cannot write " + to.string() + " to the disk");
  ::close(fd);
}

// One operation on a fresh copy of the logged hive per iteration.
void BesideLog(benchmark::State& state, const LoggedHive* hive, bool save) {
  const double before = PeakResidentMiB();
  const ForecastStore store = StoreOn(hive->work);
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(hive->work.string() + suffix);
    CopyToDisk(hive->pattern, hive->work);
    CopyToDisk(hive->pattern.string() + "-wal", hive->work.string() + "-wal");
    state.ResumeTiming();
    try {
      if (save) {
        store.Save(hive->probe, ForecastOf(NextSave()));
      } else if (store.Load(hive->probe) != ForecastOf(0)) {
        state.SkipWithError("the stored forecast was not found beside the log");
        break;
      }
    } catch (const selvora::ERegistryException& e) {
      state.SkipWithError(e.what());
      break;
    }
  }
  state.counters["peak_rss_before_MiB"] = before;
  state.counters["peak_rss_after_MiB"] = PeakResidentMiB();
}
void LoadBesideLog(benchmark::State& state, const LoggedHive* hive) { BesideLog(state, hive, false); }
void SaveBesideLog(benchmark::State& state, const LoggedHive* hive) { BesideLog(state, hive, true); }

std::vector<long long> NumberList(const char* variable, const char* fallback, long long smallest) {
  const char* env = std::getenv(variable);
  std::string list = env != nullptr && env[0] != '\0' ? env : fallback;
  std::vector<long long> sizes;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t comma = std::min(list.find(',', at), list.size());
    const long long n = std::stoll(list.substr(at, comma - at));
    if (n < smallest) Fail(std::string(variable) + ": " + std::to_string(n) + " is too small");
    if (n > 0) sizes.push_back(n);
    at = comma + 1;
  }
  return sizes;
}

std::vector<long long> Sizes() { return NumberList("SELVORA_BENCH_SIZES", "10,10000,1000000", 1); }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::vector<Hive> hives;
  std::vector<LoggedHive> logged;
  try {
    const char* data = std::getenv("SELVORA_BENCH_DATA");
    const fs::path folder = fs::absolute(data != nullptr && data[0] != '\0' ? data : "bench-data");
    for (const long long n : Sizes()) hives.push_back(PrepareHive(folder, n));
    for (const long long mib : NumberList("SELVORA_BENCH_LOG_MIB", "256,1024", 0)) {
      logged.push_back(PrepareLoggedHive(folder, mib));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_store: %s\n", e.what());
    return 1;
  }
  for (const Hive& hive : hives) {
    const std::string n = std::to_string(hive.records);
    benchmark::RegisterBenchmark(("Load/" + n).c_str(), Load, &hive)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark(("Save/" + n).c_str(), Save, &hive)->Unit(benchmark::kMicrosecond)->UseRealTime();
    if (&hive == &hives.front()) {
      benchmark::RegisterBenchmark(("LoadMillionCharacterName/" + n).c_str(), LoadMillionCharacterName, &hive)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      benchmark::RegisterBenchmark(("SaveMillionCharacterName/" + n).c_str(), SaveMillionCharacterName, &hive)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
    benchmark::RegisterBenchmark(("OpenKey/" + n).c_str(), OpenKey, &hive)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
  for (const LoggedHive& hive : logged) {
    const std::string m = std::to_string(hive.mib);
    benchmark::RegisterBenchmark(("LoadBesideLog/" + m).c_str(), LoadBesideLog, &hive)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark(("SaveBesideLog/" + m).c_str(), SaveBesideLog, &hive)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(5);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
