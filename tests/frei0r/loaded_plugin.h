/*
 * Loads the plug-in library, resolves its C entry points into typed function pointers, and wraps
 * one filter instance so that tests can set parameters and push frames with plain C++ values. A
 * caller first checks Complete, then creates a PluginInstance, sets its parameters and calls
 * Update for each frame. The instance calls through pointers into the loaded library, so the
 * LoadedPlugin must outlive it: its destructor closes the library. Calling f0r_init and f0r_deinit
 * is left to the caller.
 */
#pragma once
// The frei0r plug-in loaded with dlopen and its entry points looked up by name, as hosts
// do, with an instance wrapper whose parameter calls pass values the way frei0r says.
extern "C" {
#include <frei0r.h>
}

#include <dlfcn.h>

#include <cstdint>
#include <string>

struct LoadedPlugin {
    void *handle = nullptr;
    int (*init)() = nullptr;
    void (*deinit)() = nullptr;
    void (*getPluginInfo)(f0r_plugin_info_t *) = nullptr;
    void (*getParamInfo)(f0r_param_info_t *, int) = nullptr;
    f0r_instance_t (*construct)(unsigned, unsigned) = nullptr;
    void (*destruct)(f0r_instance_t) = nullptr;
    void (*setParamValue)(f0r_instance_t, f0r_param_t, int) = nullptr;
    void (*getParamValue)(f0r_instance_t, f0r_param_t, int) = nullptr;
    void (*update)(f0r_instance_t, double, const uint32_t *, uint32_t *) = nullptr;

    // RTLD_NOW resolves the library's undefined symbols at once, so a missing one makes the load
    // fail here and not in a later call. RTLD_LOCAL keeps its symbols from serving libraries
    // loaded afterwards.
    explicit LoadedPlugin(const char *path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
        // A null handle must not reach dlsym: on glibc it equals RTLD_DEFAULT and would search the
        // whole process.
        if (handle != nullptr) {
            Find(init, "f0r_init");
            Find(deinit, "f0r_deinit");
            Find(getPluginInfo, "f0r_get_plugin_info");
            Find(getParamInfo, "f0r_get_param_info");
            Find(construct, "f0r_construct");
            Find(destruct, "f0r_destruct");
            Find(setParamValue, "f0r_set_param_value");
            Find(getParamValue, "f0r_get_param_value");
            Find(update, "f0r_update");
        }
    }
    ~LoadedPlugin() {
        if (handle != nullptr) {
            dlclose(handle);
        }
    }
    LoadedPlugin(const LoadedPlugin &) = delete;
    LoadedPlugin &operator=(const LoadedPlugin &) = delete;

    bool Complete() const {
        // This also reports a failed load, since the pointers then keep their null defaults.
        return init && deinit && getPluginInfo && getParamInfo && construct && destruct &&
               setParamValue && getParamValue && update;
    }

private:
    template <typename F> void Find(F &entry, const char *name) {
        // F is deduced from the member passed in, so the member's declared signature is what the
        // symbol is called with; nothing checks that the two agree.
        entry = reinterpret_cast<F>(dlsym(handle, name));
    }
};

// One instance, destroyed with the wrapper.
class PluginInstance {
public:
    // The constructor calls through the pointer without a test, so plugin must be Complete. A
    // refused size shows as a null get().
    PluginInstance(const LoadedPlugin &plugin, unsigned width, unsigned height)
        : plugin_(plugin), instance_(plugin.construct(width, height)) {}
    ~PluginInstance() {
        if (instance_ != nullptr) {
            plugin_.destruct(instance_);
        }
    }
    PluginInstance(const PluginInstance &) = delete;
    PluginInstance &operator=(const PluginInstance &) = delete;

    f0r_instance_t get() const { return instance_; }

    void SetDouble(int index, double value) { plugin_.setParamValue(instance_, &value, index); }
    double GetDouble(int index) const {
        // No threshold reads back as -1, so a plug-in that writes nothing is noticed.
        double value = -1.0;
        plugin_.getParamValue(instance_, &value, index);
        return value;
    }
    // frei0r passes strings as a pointer to the char*.
    void SetString(int index, const char *value) {
        // The parameter is passed as a plain void pointer, so the text goes through a writable
        // copy that lives only until this call returns. A null value still gives the plug-in a
        // valid pointer, to a char* that is null.
        std::string copy = value != nullptr ? value : "";
        char *text = value != nullptr ? copy.data() : nullptr;
        plugin_.setParamValue(instance_, &text, index);
    }
    std::string GetString(int index) const {
        char *text = nullptr;
        plugin_.getParamValue(instance_, &text, index);
        return text != nullptr ? text : "(null)";
    }
    void Update(const uint32_t *in, uint32_t *out) { plugin_.update(instance_, 0.0, in, out); }

private:
    const LoadedPlugin &plugin_;
    f0r_instance_t instance_;
};
