#include "registry_accessor.h"

namespace selvora {

namespace {

// The name is inserted by concatenation, never through a format string, so a
// name like "%s" or "%n" stays what it is.
ERegistryException WithName(TextView before, TextView valueName) {
  Text message(before);
  message += valueName;
  message += u"'";
  return ERegistryException(std::move(message));
}

}  // namespace

ERegistryException ERegistryException::SetDataFailed(TextView valueName) {
  return WithName(u"Fehler beim Setzen der Daten für '", valueName);
}

ERegistryException ERegistryException::InvalidDataType(TextView valueName) {
  return WithName(u"Ungültiger Datentyp für '", valueName);
}

ERegistryException ERegistryException::ReadDataFailed(TextView valueName) {
  return WithName(u"Fehler beim Lesen der Daten für '", valueName);
}

}  // namespace selvora
