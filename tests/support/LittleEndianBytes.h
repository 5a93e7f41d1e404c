#pragma once
// Files written field by field, little-endian as bitmaps, icons and
// metafiles store them, for the picture tests that build their own.
#include <QByteArray>
#include <QList>
#include <QtGlobal>

struct Bytes {
    QByteArray data;
    Bytes& u8(int v) {
        data.append(static_cast<char>(v & 0xFF));
        return *this;
    }
    Bytes& u16(int v) { return u8(v).u8(v >> 8); }
    Bytes& u32(quint32 v) { return u16(static_cast<int>(v & 0xFFFF)).u16(static_cast<int>(v >> 16)); }
    Bytes& s32(qint32 v) { return u32(static_cast<quint32>(v)); }
    Bytes& raw(const QByteArray& b) {
        data.append(b);
        return *this;
    }
};

// One record of a Windows metafile: its size in 16-bit words, its function,
// its parameters.
inline QByteArray WmfRecord(int function, const QList<int>& parameters) {
    Bytes b;
    b.u32(3 + parameters.size()).u16(function);
    for (const int p : parameters) b.u16(p);
    return b.data;
}
