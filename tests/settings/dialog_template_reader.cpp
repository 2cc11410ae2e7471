#include "dialog_template_reader.h"

#include <cstring>

namespace {

class TemplateCursor {
  public:
    TemplateCursor(const uint8_t *bytes, size_t size) : bytes_(bytes), size_(size) {}

    bool ok() const { return ok_; }
    size_t offset() const { return offset_; }

    template <typename T> T Read() {
        T value{};
        if (offset_ + sizeof(T) > size_) {
            ok_ = false;
            return value;
        }
        std::memcpy(&value, bytes_ + offset_, sizeof(T));
        offset_ += sizeof(T);
        return value;
    }

    // Zero-terminated UTF-16; every string in this template is ASCII.
    std::string ReadString() {
        std::string text;
        for (uint16_t unit = Read<uint16_t>(); ok_ && unit != 0; unit = Read<uint16_t>()) {
            text.push_back(unit < 0x80 ? char(unit) : '?');
        }
        return text;
    }

    NameOrOrdinal ReadNameOrOrdinal() {
        NameOrOrdinal field;
        const uint16_t first = Read<uint16_t>();
        if (first == 0xFFFF) {
            field.isOrdinal = true;
            field.ordinal = Read<uint16_t>();
        } else if (first != 0) {
            offset_ -= sizeof(uint16_t);
            field.text = ReadString();
        }
        return field;
    }

    void AlignTo4() { offset_ = (offset_ + 3) & ~size_t(3); }
    void Skip(size_t count) { offset_ += count; }

  private:
    const uint8_t *bytes_;
    size_t size_;
    size_t offset_ = 0;
    bool ok_ = true;
};

} // namespace

DialogTemplate ReadDialogTemplate(const uint8_t *bytes, size_t size) {
    DialogTemplate dialog;
    TemplateCursor in(bytes, size);
    dialog.version = in.Read<uint16_t>();
    dialog.signature = in.Read<uint16_t>();
    if (dialog.version != 1 || dialog.signature != 0xFFFF) {
        return dialog;
    }
    dialog.helpId = in.Read<uint32_t>();
    dialog.exStyle = in.Read<uint32_t>();
    dialog.style = in.Read<uint32_t>();
    dialog.itemCount = in.Read<uint16_t>();
    dialog.x = in.Read<int16_t>();
    dialog.y = in.Read<int16_t>();
    dialog.cx = in.Read<int16_t>();
    dialog.cy = in.Read<int16_t>();
    dialog.menu = in.ReadNameOrOrdinal();
    dialog.windowClass = in.ReadNameOrOrdinal();
    dialog.caption = in.ReadString();
    if (dialog.style & 0x40L /* DS_SETFONT */) {
        dialog.pointSize = in.Read<uint16_t>();
        dialog.weight = in.Read<uint16_t>();
        dialog.italic = in.Read<uint8_t>();
        dialog.charSet = in.Read<uint8_t>();
        dialog.typeface = in.ReadString();
    }
    for (uint16_t i = 0; i < dialog.itemCount && in.ok(); ++i) {
        in.AlignTo4();
        DialogItemTemplate item;
        item.helpId = in.Read<uint32_t>();
        item.exStyle = in.Read<uint32_t>();
        item.style = in.Read<uint32_t>();
        item.x = in.Read<int16_t>();
        item.y = in.Read<int16_t>();
        item.cx = in.Read<int16_t>();
        item.cy = in.Read<int16_t>();
        item.id = in.Read<int32_t>();
        item.windowClass = in.ReadNameOrOrdinal();
        item.title = in.ReadNameOrOrdinal();
        item.extraCount = in.Read<uint16_t>();
        in.Skip(item.extraCount);
        if (in.ok()) {
            dialog.items.push_back(item);
        }
    }
    dialog.bytesUsed = in.offset();
    dialog.complete = in.ok() && dialog.items.size() == dialog.itemCount && in.offset() <= size;
    return dialog;
}
