/*
 * Reads a zip archive held in memory back into its entries with libzip: the name, the bytes and
 * whether the entry was stored uncompressed. Entries that cannot be stat'ed, opened or read are
 * left out, and bytes libzip cannot open as an archive give an empty list.
 */
#include "support/Unzip.h"

#include <zip.h>

namespace wp1 {

std::vector<ZipEntry> UnzipBytes(std::string_view bytes) {
    std::vector<ZipEntry> out;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    // When opening fails the source still belongs to the caller, which is why it is freed below;
    // once opened, the archive owns it.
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
        // The data buffer is sized from the declared size, then cut to the count zip_fread
        // actually returns.
        ZipEntry entry{st.name, std::string(static_cast<std::size_t>(st.size), '\0'), st.comp_method == ZIP_CM_STORE};
        zip_file_t* file = zip_fopen_index(archive, index, 0);
        if (!file) continue;
        const zip_int64_t n = zip_fread(file, entry.data.data(), entry.data.size());
        zip_fclose(file);
        if (n < 0) continue;
        entry.data.resize(static_cast<std::size_t>(n));
        out.push_back(std::move(entry));
    }
    // zip_discard closes the read-only archive without writing anything back.
    zip_discard(archive);
    return out;
}

}  // namespace wp1
