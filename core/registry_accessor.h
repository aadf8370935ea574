// What the forecast store needs from a registry accessor, and the error it
// raises.
//
// The accessor is the program's TRegistry (see platform/): one object opens
// one key, reads or writes values in it, and closes the key when it is
// destroyed. The store creates one for every single operation, so nothing
// stays open between operations. This header only describes the contract;
// it knows no backend.
#pragma once

#include <utility>

#include "text.h"
#include "user_error.h"

namespace selvora {

enum class RegistryRoot { CurrentUser, LocalMachine };

// A failed registry operation. Message() is the German text the user sees in
// the application's error box; what() is the same text in UTF-8.
class ERegistryException : public UserError {
 public:
  explicit ERegistryException(Text message) : UserError(std::move(message)) {}

  // "Fehler beim Setzen der Daten für '<name>'": a value could not be written.
  static ERegistryException SetDataFailed(TextView valueName);
  // "Ungültiger Datentyp für '<name>'": a value exists but does not hold text.
  static ERegistryException InvalidDataType(TextView valueName);
  // "Fehler beim Lesen der Daten für '<name>'": the store holds the key but
  // could not be read in time (another program holds it, or the disk
  // failed) or could not be verified (damaged, not the program's), so
  // whether a value exists is unknown. Never "nothing stored".
  static ERegistryException ReadDataFailed(TextView valueName);
};

class RegistryAccessor {
 public:
  virtual ~RegistryAccessor() = default;

  // Root that OpenKey's path is relative to.
  virtual void SetRootKey(RegistryRoot root) = 0;

  // Opens the key for reading and writing, creating it when canCreate is set
  // and it is missing. Returns false when that is not possible; writes then
  // fail, and reads find nothing where the key does not exist (and cannot be
  // made) but raise ReadDataFailed where it may exist and could not be
  // opened (no rights to look, a store that is damaged, busy or not ours).
  virtual bool OpenKey(TextView key, bool canCreate) = 0;

  // Opens an existing key with no more than the rights asked for: reading,
  // or reading and setting values. For a user who may not open the key for
  // all access (OpenKey refused) but holds these rights, as the installer
  // grants the local Users group. Returns false when not even that is
  // possible, with reads then as after a failed OpenKey; writes through a key
  // opened for Read fail. An accessor that knows no such rights keeps the
  // default: never, leaving what the failed OpenKey left.
  enum class KeyRights { Read, ReadAndSetValues };
  virtual bool OpenExistingKey(TextView /*key*/, KeyRights /*rights*/) { return false; }

  // The text value's data, or empty text when there is no value of that name
  // or no key (see OpenKey). Throws InvalidDataType when the value exists with a
  // type that is not text, and ReadDataFailed when the store is there but
  // could not be read (busy past a short wait, a failing disk): a read must
  // never pass off "could not look" as "nothing stored".
  virtual Text ReadString(TextView name) = 0;

  // Creates or replaces a REG_SZ value. Throws SetDataFailed when nothing
  // could be written; a failed write leaves the old data in place.
  virtual void WriteString(TextView name, TextView value) = 0;
};

}  // namespace selvora
