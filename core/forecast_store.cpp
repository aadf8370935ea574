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

Text ForecastStore::Load(TextView recordName) const {
  return OpenAccessor()->ReadString(recordName);
}

void ForecastStore::Save(TextView recordName, TextView forecast) const {
  OpenAccessor()->WriteString(recordName, forecast);
}

}  // namespace selvora
