#include "export/Zip.h"

#include <zip.h>

#include <memory>

namespace wp1 {
namespace {

// 1 January 1980, 00:00: the first date a zip entry can carry.
constexpr zip_uint16_t kDosTime = 0;
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;

std::string ReadSource(zip_source_t* source) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(source, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(source) != 0) return {};
    std::string out(static_cast<std::size_t>(st.size), '\0');
    const zip_int64_t n = zip_source_read(source, out.data(), out.size());
    zip_source_close(source);
    if (n < 0) return {};
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace

std::string ZipBytes(const std::vector<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    SourcePtr buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) return {};
    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive) return {};
    zip_source_keep(buffer.get());  // the archive's close would free it otherwise
    for (const ZipEntry& e : entries) {
        zip_source_t* data = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
        const zip_int64_t index = data ? zip_file_add(archive, e.name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(data);
            zip_discard(archive);
            return {};
        }
        const auto i = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(archive, i, ZIP_CM_STORE, 0);
        zip_file_set_dostime(archive, i, kDosTime, kDosDate, 0);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    return ReadSource(buffer.get());
}

std::vector<ZipEntry> UnzipBytes(std::string_view bytes) {
    std::vector<ZipEntry> out;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        return out;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        if (zip_stat_index(archive, index, 0, &st) != 0) continue;
        ZipEntry entry{st.name, std::string(static_cast<std::size_t>(st.size), '\0'), st.comp_method == ZIP_CM_STORE};
        zip_file_t* file = zip_fopen_index(archive, index, 0);
        if (!file) continue;
        const zip_int64_t n = zip_fread(file, entry.data.data(), entry.data.size());
        zip_fclose(file);
        if (n < 0) continue;
        entry.data.resize(static_cast<std::size_t>(n));
        out.push_back(std::move(entry));
    }
    zip_discard(archive);
    return out;
}

}  // namespace wp1
