#include "registry_accessor.h"

namespace selvora {

// The name is inserted by concatenation, never through a format string, so a
// name like "%s" or "%n" stays what it is.
ERegistryException ERegistryException::SetDataFailed(TextView valueName) {
  Text message = u"Fehler beim Setzen der Daten für '";
  message += valueName;
  message += u"'";
  return ERegistryException(std::move(message));
}

ERegistryException ERegistryException::InvalidDataType(TextView valueName) {
  Text message = u"Ungültiger Datentyp für '";
  message += valueName;
  message += u"'";
  return ERegistryException(std::move(message));
}

}  // namespace selvora
