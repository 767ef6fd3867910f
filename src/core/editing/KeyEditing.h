#pragma once

#include "data/CAbonne.h"

// A contact's keys and passwords, kept sorted by title (case ignored, the name collation).
// Titles may repeat. Functions that can refuse return the number of the text to show, 0 if not.
namespace KeyEditing {

// 1043 with 1000 keys already.
int checkCanAddKey(const CAbonne& contact);
// 1042 for an empty title. Titles longer than 64 characters are cut by insertKey and renameKey.
int validateTitle(const QString& title);

// Inserts before the first key whose title is greater (after all equal titles); returns its
// index, or -1 at the limit.
int insertKey(CAbonne& contact, const CSecurite& key);
// Moves the key to the place of its new title, keeping its secret; returns its new index.
int renameKey(CAbonne& contact, int index, const QString& title);
// Removes the key and returns the index to select: the same position, or the previous one when
// the last key went (-1 when none is left or index was not a key).
int removeKey(CAbonne& contact, int index);

} // namespace KeyEditing
