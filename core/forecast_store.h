// The forecast store: every drawn forecast, one registry value per record
// name under HKEY_LOCAL_MACHINE\SOFTWARE\DERIVIDIDE.
//
// Each operation creates its own accessor, opens (and if need be creates) the
// key, does exactly one read or write and releases the accessor on every
// path, errors included. The store holds no handle and no cache, so two
// copies of the program see each other's forecasts. It does not validate
// names or data; that is the registry's business.
#pragma once

#include <functional>
#include <memory>

#include "registry_accessor.h"
#include "text.h"

namespace selvora {

class ForecastStore {
 public:
  using AccessorFactory = std::function<std::unique_ptr<RegistryAccessor>()>;

  static constexpr TextView kKey = u"SOFTWARE\\DERIVIDIDE";

  explicit ForecastStore(AccessorFactory makeAccessor);

  // The forecast string stored under recordName, or empty text when there is
  // none (no such value, or no key and none can be made). A user who may read
  // the key but not open it for all access still finds the stored
  // forecasts. Throws ERegistryException when the value exists but is not
  // text, or when the store could not be read or looked at ("Fehler beim
  // Lesen der Daten für '…'").
  Text Load(TextView recordName) const;

  // Creates or replaces the value; needs no more than the right to set values
  // in the existing key. Throws ERegistryException when it cannot be written;
  // nothing is written then. No other exception leaves either operation.
  void Save(TextView recordName, TextView forecast) const;

 private:
  enum class Purpose { Load, Save };
  std::unique_ptr<RegistryAccessor> OpenAccessor(Purpose purpose) const;

  AccessorFactory makeAccessor_;
};

}  // namespace selvora
