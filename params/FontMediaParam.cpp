/*
 * Stores a font description and streams its four fields; Set notifies the observers, while Read
 * fills the fields in place and tells nobody.
 */
#include "params/FontMediaParam.h"

void FontMediaParam::Set(const FontDescription& font) {
    if (font == font_) return;
    font_ = font;
    Notify(nullptr);
}

void FontMediaParam::Read(DS_IOF_Virtual& stream) {
    ParamCodec<int>::Read(stream, font_.height);
    ParamCodec<int>::Read(stream, font_.weight);
    ParamCodec<int>::Read(stream, font_.italic);
    ParamCodec<ds_string>::Read(stream, font_.face);
}

// Keep the field order of Read, or values load into the wrong fields.
void FontMediaParam::Write(DS_IOF_Virtual& stream) const {
    ParamCodec<int>::Write(stream, font_.height);
    ParamCodec<int>::Write(stream, font_.weight);
    ParamCodec<int>::Write(stream, font_.italic);
    ParamCodec<ds_string>::Write(stream, font_.face);
}
