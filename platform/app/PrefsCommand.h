#pragma once
// `cannonclimb prefs ...`: read and change the preference store from the shell.
#include <ostream>
#include <string>
#include <vector>

#include "platform/PrefStore.h"

namespace cc {

// Runs the words after "prefs":
//   dump                                   the whole store as one line of JSON, keys sorted
//   get KEY                                the value alone (exit 1 when KEY is absent)
//   set [--int|--float|--string] KEY VALUE store and save; without a type flag VALUE is an int
//                                          when it is a whole number that fits in one, a float
//                                          when it is another finite number, else a string (so
//                                          a whole number too big for an int keeps its digits)
//   delete KEY                             remove and save (exit 1 when KEY is absent)
//   help                                   the usage, on `out`
// For the game's own keys (PrefStore::DeclareKey) `set` stores the game's type whatever VALUE
// looks like, and refuses a VALUE or a type flag that does not fit it. Keys and string values
// must be valid UTF-8 and floats finite.
// The store lives in resolveDataDir(dataDirOverride). `set` and `delete` take the data
// directory's lock (waiting a few seconds for another command, not for the game), then read,
// change and save the store; while the game runs they refuse. `dump` and `get` read without
// changing anything when the lock is taken. Returns 0 on success, 1 when the store cannot be
// reached, read, locked or saved or the key is absent, 2 on wrong usage (message on `err`).
// A damaged store is reported once on `err` and the command goes on with an empty store; an
// unreadable one is reported and left alone, and the command fails.
int runPrefsCommand(const std::vector<std::string>& args, const std::string& dataDirOverride,
                    std::ostream& out, std::ostream& err);

// {"KEY": 5, "K2": 1.5, "K3": "x"}: ints as JSON integers, floats always with a fraction or an
// exponent (the shortest text that reads back the same float; "nan", "inf" and "-inf" as
// strings), strings as JSON strings.
std::string dumpPrefsJson(const PrefStore& store);

std::string prefsUsageText();

}  // namespace cc
