/*
 * Parse and Read both ignore their argument and return an empty QString.
 */
#include "Description.h"
QString Description::Parse(const QByteArray&) { return {}; }
QString Description::Read(const QString&) { return {}; }
