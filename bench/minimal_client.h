#pragma once

// The yardstick client: libdbus used directly on the calling thread, each
// call a message built once and sent again, its answer waited for in place.
// Nothing of the panel's own code is in its path, so that a figure measured
// against it shows everything the panel adds to the bare calls.

#include <dbus/dbus.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

class MinimalClient {
public:
    MinimalClient()
    {
        DBusError error;
        dbus_error_init(&error);
        connection_ = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
        if (!connection_) {
            const std::string text = error.message ? error.message : "no session bus";
            dbus_error_free(&error);
            throw std::runtime_error(text);
        }
        dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    }
    ~MinimalClient()
    {
        for (DBusMessage* message : prebuilt_)
            dbus_message_unref(message);
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
    }
    MinimalClient(const MinimalClient&) = delete;
    MinimalClient& operator=(const MinimalClient&) = delete;

    // A call without an interface field, as a late-bound caller makes it,
    // kept for the client's lifetime. `path` may be followed by a text and a
    // 16-bit value as the call's arguments.
    DBusMessage* prebuild(const std::string& destination, const std::string& object, const char* interface,
                          const std::string& member, const char* text = nullptr, const dbus_int16_t* value = nullptr)
    {
        DBusMessage* message =
            dbus_message_new_method_call(destination.c_str(), object.c_str(), interface, member.c_str());
        if (!message)
            throw std::runtime_error("out of memory");
        dbus_message_set_auto_start(message, FALSE);
        if (text)
            dbus_message_append_args(message, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
        if (value)
            dbus_message_append_args(message, DBUS_TYPE_INT16, value, DBUS_TYPE_INVALID);
        prebuilt_.push_back(message);
        return message;
    }

    // Sends it and waits for the answer; an error answer throws.
    void call(DBusMessage* message)
    {
        DBusError error;
        dbus_error_init(&error);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection_, message, 5000, &error);
        if (!reply) {
            const std::string text =
                std::string(error.name ? error.name : "") + ": " + (error.message ? error.message : "");
            dbus_error_free(&error);
            throw std::runtime_error(text);
        }
        dbus_message_unref(reply);
    }

    // Sends it and waits for the answer, and gives its first value as text:
    // a number, a text or a Boolean, alone or inside a variant.
    std::string callForText(DBusMessage* message)
    {
        DBusError error;
        dbus_error_init(&error);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection_, message, 5000, &error);
        if (!reply) {
            dbus_error_free(&error);
            throw std::runtime_error("a call failed");
        }
        DBusMessageIter value;
        dbus_message_iter_init(reply, &value);
        DBusMessageIter inner;
        if (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_VARIANT) {
            dbus_message_iter_recurse(&value, &inner);
            value = inner;
        }
        DBusBasicValue basic{};
        const int type = dbus_message_iter_get_arg_type(&value);
        if (dbus_type_is_basic(type))
            dbus_message_iter_get_basic(&value, &basic);
        std::string text;
        switch (type) {
        case DBUS_TYPE_INT16: text = std::to_string(basic.i16); break;
        case DBUS_TYPE_INT32: text = std::to_string(basic.i32); break;
        case DBUS_TYPE_INT64: text = std::to_string(basic.i64); break;
        case DBUS_TYPE_DOUBLE: text = std::to_string(basic.dbl); break;
        case DBUS_TYPE_BOOLEAN: text = basic.bool_val ? "True" : "False"; break;
        case DBUS_TYPE_STRING: text = basic.str; break;
        default: break;
        }
        dbus_message_unref(reply);
        return text;
    }

    // The unique connection name that owns a well-known name now.
    std::string ownerOf(const std::string& name)
    {
        DBusError error;
        dbus_error_init(&error);
        DBusMessage* ask =
            dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "GetNameOwner");
        const char* text = name.c_str();
        dbus_message_append_args(ask, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection_, ask, 5000, &error);
        dbus_message_unref(ask);
        const char* owner = nullptr;
        if (reply)
            dbus_message_get_args(reply, &error, DBUS_TYPE_STRING, &owner, DBUS_TYPE_INVALID);
        const std::string found = owner ? owner : "";
        if (reply)
            dbus_message_unref(reply);
        dbus_error_free(&error);
        if (found.empty())
            throw std::runtime_error("nobody owns " + name);
        return found;
    }

private:
    DBusConnection* connection_ = nullptr;
    std::vector<DBusMessage*> prebuilt_;
};

}  // namespace bench
