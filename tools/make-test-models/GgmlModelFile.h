#pragma once

// The ggml model file of whisper.cpp's engines: header values, then each
// tensor as (n_dims, name length, type, dimensions, name, data). Written
// straight to the file, one tensor at a time.

#include "RandomWeights.h"

#include <cstdio>
#include <string>
#include <vector>

namespace TestModels {

// Writes to `path.part`, renamed to `path` by finish() once all is written,
// so an interrupted run never leaves a truncated model behind.
class GgmlModelFile
{
public:
    GgmlModelFile(const std::string& path, uint64_t runKey)
        : m_path(path), m_partPath(path + ".part"), m_file(std::fopen(m_partPath.c_str(), "wb")),
          m_runKey(runKey), m_ok(m_file != nullptr)
    {
    }
    ~GgmlModelFile()
    {
        if (m_file) {
            std::fclose(m_file);
            std::remove(m_partPath.c_str());
        }
    }
    GgmlModelFile(const GgmlModelFile&) = delete;
    GgmlModelFile& operator=(const GgmlModelFile&) = delete;

    bool finish(std::string& error)
    {
        if (!m_file) {
            error = "cannot create " + m_partPath;
            return false;
        }
        FILE* file = m_file;
        m_file = nullptr;
        if (!m_ok) {
            std::fclose(file);
            std::remove(m_partPath.c_str());
            error = "cannot write " + m_partPath;
            return false;
        }
        return finishFile(file, m_partPath, m_path, error);
    }

    template <typename T> void put(const T& value) { write(&value, sizeof(T)); }
    void write(const void* data, size_t size)
    {
        if (m_ok && size > 0) m_ok = std::fwrite(data, 1, size, m_file) == size;
    }
    template <typename T> void array(const std::vector<T>& values)
    {
        write(values.data(), values.size() * sizeof(T));
    }

    void header(const std::string& name, const std::vector<int32_t>& ne, ggml_type type)
    {
        put(int32_t(ne.size()));
        put(int32_t(name.size()));
        put(int32_t(type));
        for (int32_t n : ne)
            put(n);
        write(name.data(), name.size());
    }

    // Random values from normal(mean, stddev), drawn from the tensor's own stream.
    void normal(const std::string& name, const std::vector<int32_t>& ne, ggml_type type, float mean,
                float stddev)
    {
        header(name, ne, type);
        size_t count = 1;
        for (int32_t n : ne)
            count *= size_t(n);
        if (m_ok) m_ok = writeNormalTensor(m_file, type, count, streamKey(m_runKey, name), mean, stddev);
    }

    void values(const std::string& name, const std::vector<int32_t>& ne, const std::vector<float>& data)
    {
        header(name, ne, GGML_TYPE_F32);
        array(data);
    }

private:
    std::string m_path;
    std::string m_partPath;
    FILE* m_file;
    uint64_t m_runKey;
    bool m_ok;
};

} // namespace TestModels
