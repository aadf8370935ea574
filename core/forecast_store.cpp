#include "forecast_store.h"

#include <stdexcept>
#include <utility>

namespace selvora {

ForecastStore::ForecastStore(AccessorFactory makeAccessor) : makeAccessor_(std::move(makeAccessor)) {
  if (!makeAccessor_) throw std::invalid_argument("ForecastStore needs an accessor factory");
}

std::unique_ptr<RegistryAccessor> ForecastStore::OpenAccessor(Purpose purpose) const {
  auto accessor = makeAccessor_();
  accessor->SetRootKey(RegistryRoot::LocalMachine);
  // A key that cannot be opened at all makes the read find nothing and the
  // write fail, which is what the user should see. But with User Account
  // Control a standard user, and an administrator who did not elevate,
  // cannot open the machine's key for all access, though they may read it
  // (and, where the installer granted it, set values in it): each operation
  // then opens the existing key with just the rights it needs, so stored
  // forecasts are found, never drawn anew. Without the right to set values
  // a save fails with its error and writes nothing.
  if (!accessor->OpenKey(kKey, /*canCreate=*/true)) {
    accessor->OpenExistingKey(kKey, purpose == Purpose::Load ? RegistryAccessor::KeyRights::Read
                                                             : RegistryAccessor::KeyRights::ReadAndSetValues);
  }
  return accessor;
}

// Whatever else goes wrong below the store (no memory, a file system error
// of the platform, an exception of any type at all) reaches the user as the
// store's own German message, never as a bare English text, and never as
// "nothing stored".
Text ForecastStore::Load(TextView recordName) const {
  try {
    return OpenAccessor(Purpose::Load)->ReadString(recordName);
  } catch (const ERegistryException&) {
    throw;
  } catch (...) {
    throw ERegistryException::ReadDataFailed(recordName);
  }
}

void ForecastStore::Save(TextView recordName, TextView forecast) const {
  try {
    OpenAccessor(Purpose::Save)->WriteString(recordName, forecast);
  } catch (const ERegistryException&) {
    throw;
  } catch (...) {
    throw ERegistryException::SetDataFailed(recordName);
  }
}

}  // namespace selvora
