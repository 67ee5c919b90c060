#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <cstdint>
#include <string>

#include "document/Stream.h"

// The wide string type of scene documents.
using ds_string = std::wstring;

// How a value type of a parameter is encoded in the document stream, and when two values of it
// count as equal (Set notifies only on a difference). The four-byte integer types differ only
// in the stream operation they use; the bytes are the same.
template <class T>
struct ParamCodec;

// The value a parameter holds before anybody sets it: zero, empty, the origin. (Direct3D's
// vector types leave their members uninitialised by default, hence a function.)
template <class T>
inline T ParamDefault() {
    return T{};
}
template <>
inline D3DXVECTOR3 ParamDefault<D3DXVECTOR3>() {
    return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

template <>
struct ParamCodec<unsigned int> {
    static void Read(DS_IOF_Virtual& s, unsigned int& v) {
        uint32_t raw = v;
        s.ReadUInt(raw);
        v = raw;
    }
    static void Write(DS_IOF_Virtual& s, const unsigned int& v) {
        const uint32_t raw = v;
        s.WriteUInt(raw);
    }
    static bool Equal(const unsigned int& a, const unsigned int& b) { return a == b; }
};

template <>
struct ParamCodec<int> {
    static void Read(DS_IOF_Virtual& s, int& v) {
        int32_t raw = v;
        s.ReadInt(raw);
        v = raw;
    }
    static void Write(DS_IOF_Virtual& s, const int& v) {
        const int32_t raw = v;
        s.WriteInt(raw);
    }
    static bool Equal(const int& a, const int& b) { return a == b; }
};

template <>
struct ParamCodec<unsigned long> {
    static void Read(DS_IOF_Virtual& s, unsigned long& v) { s.ReadULong(v); }
    static void Write(DS_IOF_Virtual& s, const unsigned long& v) { s.WriteULong(v); }
    static bool Equal(const unsigned long& a, const unsigned long& b) { return a == b; }
};

// Three floats x, y, z.
template <>
struct ParamCodec<D3DXVECTOR3> {
    static void Read(DS_IOF_Virtual& s, D3DXVECTOR3& v) {
        s.ReadFloat(v.x);
        s.ReadFloat(v.y);
        s.ReadFloat(v.z);
    }
    static void Write(DS_IOF_Virtual& s, const D3DXVECTOR3& v) {
        s.WriteFloat(v.x);
        s.WriteFloat(v.y);
        s.WriteFloat(v.z);
    }
    static bool Equal(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
};

// A point: two signed 32-bit integers, x then y.
template <>
struct ParamCodec<POINT> {
    static void Read(DS_IOF_Virtual& s, POINT& v) { s.ReadIntPair(v); }
    static void Write(DS_IOF_Virtual& s, const POINT& v) { s.WriteIntPair(v); }
    static bool Equal(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
};

template <>
struct ParamCodec<ds_string> {
    static void Read(DS_IOF_Virtual& s, ds_string& v) { s.ReadString(v); }
    static void Write(DS_IOF_Virtual& s, const ds_string& v) { s.WriteString(v); }
    static bool Equal(const ds_string& a, const ds_string& b) { return a == b; }
};
