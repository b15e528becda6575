/* The floor for a runtime: libdbus, one thread, and nothing else. It owns
 * the bus name of one class identifier and answers GetRealTimeDB,
 * GetVariableValue and SetVariableValue, with or without the interface
 * field, from a fixed table holding the stand-in's demo values. No output
 * per call, no option parsing, no dispatch beyond comparing names.
 *   minimal_runtime BUS_NAME      (prints "ready" once it owns the name) */
#include <dbus/dbus.h>
#include <stdio.h>
#include <string.h>

/* The type field says which of the two value fields counts: integer for DBUS_TYPE_INT16, real for
   DBUS_TYPE_DOUBLE. The other one is ignored. */
struct variable {
    const char* path;
    int type; /* DBUS_TYPE_INT16 or DBUS_TYPE_DOUBLE */
    dbus_int16_t integer;
    double real;
};

/* Not const, because SetVariableValue writes into it, and a written value stays until the process
   ends. No lock is needed, as calls are handled one after another on one thread. */
static struct variable variables[] = {
    {"VAR00001", DBUS_TYPE_INT16, 12, 0},
    {"VAR00002", DBUS_TYPE_INT16, -5, 0},
    {"ChildPrj\\VAR00001", DBUS_TYPE_DOUBLE, 0, 3.75},
    {"ChildPrj\\VAR00002", DBUS_TYPE_INT16, 7, 0},
};

/* Returns a pointer into the table itself, so storing through it changes what later reads answer;
   NULL for an unknown path. The match is exact and case-sensitive. */
static struct variable* find(const char* path)
{
    for (size_t i = 0; i < sizeof variables / sizeof variables[0]; ++i)
        if (strcmp(variables[i].path, path) == 0)
            return &variables[i];
    return NULL;
}

static int is(DBusMessage* call, const char* interface, const char* member)
{
    const char* named = dbus_message_get_interface(call);
    /* A call without an interface matches on the member alone, so the NULL test must come before
       the strcmp. */
    return strcmp(dbus_message_get_member(call), member) == 0 &&
           (named == NULL || strcmp(named, interface) == 0);
}

/* `value` must point to the C type that belongs to `type`: dbus_int16_t, double or dbus_bool_t.
   The type code doubles as the variant's signature, so DBUS_TYPE_INT16 gives the one-letter string
   "n". */
static DBusMessage* with_variant(DBusMessage* call, int type, const void* value)
{
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter args, variant;
    const char signature[2] = {(char)type, 0};
    dbus_message_iter_init_append(reply, &args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_VARIANT, signature, &variant);
    dbus_message_iter_append_basic(&variant, type, value);
    dbus_message_iter_close_container(&args, &variant);
    return reply;
}

static DBusMessage* answer_variable(DBusMessage* call, int write)
{
    const char* path = NULL;
    dbus_int16_t value = 0;
    const int ok = write ? dbus_message_get_args(call, NULL, DBUS_TYPE_STRING, &path, DBUS_TYPE_INT16,
                                                 &value, DBUS_TYPE_INVALID)
                         : dbus_message_get_args(call, NULL, DBUS_TYPE_STRING, &path, DBUS_TYPE_INVALID);
    if (!ok)
        return dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "bad arguments");
    struct variable* found = find(path);
    if (!found)
        return dbus_message_new_error(call, "Quendra.Error.UnknownVariable", path);
    if (write) {
        const dbus_bool_t yes = TRUE;
        /* A write also changes the variable's type. After 4 is written to ChildPrj\VAR00001, reads
           answer the INT16 4 and the old 3.75 in real is no longer used. */
        found->type = DBUS_TYPE_INT16;
        found->integer = value;
        return with_variant(call, DBUS_TYPE_BOOLEAN, &yes);
    }
    return found->type == DBUS_TYPE_INT16 ? with_variant(call, DBUS_TYPE_INT16, &found->integer)
                                          : with_variant(call, DBUS_TYPE_DOUBLE, &found->real);
}

static DBusHandlerResult handle(DBusConnection* connection, DBusMessage* call, void* unused)
{
    (void)unused;
    /* Signals reach this handler too, such as the bus's NameAcquired; they are left to libdbus. */
    if (dbus_message_get_type(call) != DBUS_MESSAGE_TYPE_METHOD_CALL)
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    DBusMessage* reply = NULL;
    const char* object = dbus_message_get_path(call);
    if (strcmp(object, "/Quendra/Document") == 0 && is(call, "Quendra.Document", "GetRealTimeDB")) {
        const char* db = "/Quendra/RealTimeDB";
        reply = dbus_message_new_method_return(call);
        dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &db, DBUS_TYPE_INVALID);
    } else if (strcmp(object, "/Quendra/RealTimeDB") == 0 &&
               is(call, "Quendra.RealTimeDB", "GetVariableValue")) {
        reply = answer_variable(call, 0);
    } else if (strcmp(object, "/Quendra/RealTimeDB") == 0 &&
               is(call, "Quendra.RealTimeDB", "SetVariableValue")) {
        reply = answer_variable(call, 1);
    } else {
        reply = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "no such member");
    }
    /* A caller that wants no reply still has its write carried out. Sending takes its own
       reference, so the unref below is right on both paths. */
    if (!dbus_message_get_no_reply(call))
        dbus_connection_send(connection, reply, NULL);
    dbus_message_unref(reply);
    return DBUS_HANDLER_RESULT_HANDLED;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: minimal_runtime BUS_NAME\n");
        return 2;
    }
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (!connection) {
        fprintf(stderr, "minimal_runtime: %s\n", error.message);
        return 1;
    }
    const DBusObjectPathVTable table = {NULL, handle, NULL, NULL, NULL, NULL};
    /* Registered as a fallback at the root, so calls for every object path arrive in handle, which
       compares the path itself. */
    dbus_connection_register_fallback(connection, "/", &table, NULL);
    /* Without queueing, a name that is already taken fails here at once, so "ready" is printed
       only by the actual owner. */
    if (dbus_bus_request_name(connection, argv[1], DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
        DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        fprintf(stderr, "minimal_runtime: cannot own %s\n", argv[1]);
        return 1;
    }
    printf("ready\n");
    /* Output to a pipe is block-buffered, so without the flush a waiting parent would not see the
       line while the loop runs. */
    fflush(stdout);
    /* The -1 means no timeout: the thread sleeps until there is traffic, and handle runs inside
       this call. */
    while (dbus_connection_read_write_dispatch(connection, -1)) {
    }
    return 0;
}
