#include "forecast_store.h"

#include <stdexcept>
#include <utility>

namespace selvora {

ForecastStore::ForecastStore(AccessorFactory makeAccessor) : makeAccessor_(std::move(makeAccessor)) {
  if (!makeAccessor_) throw std::invalid_argument("ForecastStore needs an accessor factory");
}

std::unique_ptr<RegistryAccessor> ForecastStore::OpenAccessor() const {
  auto accessor = makeAccessor_();
  accessor->SetRootKey(RegistryRoot::LocalMachine);
  // The result is deliberately not consulted: a key that cannot be opened
  // makes the read find nothing and the write fail, which is what the user
  // should see.
  accessor->OpenKey(kKey, /*canCreate=*/true);
  return accessor;
}

// Whatever else goes wrong below the store (no memory, a file system error
// of the platform) reaches the user as the store's own German message, never
// as a bare English text, and never as "nothing stored".
Text ForecastStore::Load(TextView recordName) const {
  try {
    return OpenAccessor()->ReadString(recordName);
  } catch (const ERegistryException&) {
    throw;
  } catch (const std::exception&) {
    throw ERegistryException::ReadDataFailed(recordName);
  }
}

void ForecastStore::Save(TextView recordName, TextView forecast) const {
  try {
    OpenAccessor()->WriteString(recordName, forecast);
  } catch (const ERegistryException&) {
    throw;
  } catch (const std::exception&) {
    throw ERegistryException::SetDataFailed(recordName);
  }
}

}  // namespace selvora
