/*
 * selvora-input: a Weston 10 module that gives the compositor one seat with a
 * pointer and a keyboard, driven by a test script through two FIFOs instead
 * of by hardware. Every event goes through Weston's own input path (seat,
 * pointer focus and picking, shell bindings such as click-to-activate), so a
 * client sees exactly what it would see from a real mouse and keyboard.
 *
 * It also reads back what the compositor last drew on its output, the way
 * Weston's own screenshooter does, only without PNG encoding and without the
 * debug protocol. It does not look inside clients, and it knows nothing
 * about Selvora.
 *
 * Loaded with  weston --modules=/path/selvora-input.so ; the folder with the
 * FIFOs "in" (commands, one per line) and "out" (one reply line per command,
 * "list" ends with "end") is named by SELVORA_WESTON_CONTROL in weston's
 * environment. Commands, coordinates in the output's logical pixels:
 *
 *   list          one line per mapped shell window (toplevel or popup):
 *                 "window X Y W H scale=S app_id=... title=..." (the
 *                 surface's place and size, the shell having chosen the
 *                 place, and the buffer scale the client drew at), then "end"
 *   move X Y      pointer to (X, Y)
 *   down / up     left button pressed / released
 *   key CODE      the evdev key CODE pressed and released
 *   type TEXT     letters, digits and spaces typed (US layout, Shift for capitals)
 *   close X Y     asks the window under (X, Y) to close, as a compositor's
 *                 own close command does (xdg_toplevel.close)
 *   shot X Y W H FILE
 *                 a rectangle of the first output's last drawn frame into
 *                 FILE as a binary PPM; X Y W H in the output's own pixels
 *                 (scale times logical ones)
 *
 * Replies are "ok" or "error: ...".
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>
#include <libweston/version.h>

#if WESTON_VERSION_MAJOR != 10
#error "declared below with the signatures of libweston 10; later versions changed them"
#endif

/* Exported by libweston 10 for its backends, declared only in its private
 * backend.h and libweston-internal.h; the signatures are those of 10.0.1. */
void weston_seat_init(struct weston_seat *seat, struct weston_compositor *ec,
		      const char *seat_name);
int weston_seat_init_pointer(struct weston_seat *seat);
int weston_seat_init_keyboard(struct weston_seat *seat, struct xkb_keymap *keymap);
void weston_seat_release(struct weston_seat *seat);
void notify_motion_absolute(struct weston_seat *seat, const struct timespec *time, double x,
			    double y);
void notify_button(struct weston_seat *seat, const struct timespec *time, int32_t button,
		   enum wl_pointer_button_state state);
void notify_pointer_frame(struct weston_seat *seat);
void notify_key(struct weston_seat *seat, const struct timespec *time, uint32_t key,
		enum wl_keyboard_key_state state, enum weston_key_state_update update_state);

struct input {
	struct weston_compositor *compositor;
	struct weston_seat seat;
	int in_fd, out_fd;
	struct wl_event_source *source;
	struct wl_listener destroy;
	char line[4096];
	size_t used;
};

static void reply(struct input *in, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
static void reply(struct input *in, const char *fmt, ...)
{
	char text[1024];
	va_list args;
	va_start(args, fmt);
	int n = vsnprintf(text, sizeof text - 1, fmt, args);
	va_end(args);
	if (n < 0)
		return;
	if ((size_t)n > sizeof text - 2)
		n = sizeof text - 2;
	text[n++] = '\n';
	/* The reader keeps its end open for the whole run; a reply that does
	 * not fit the pipe at once is written out in pieces. A reader that
	 * stops reading for a second loses the rest rather than stalling the
	 * compositor. */
	for (int off = 0, waited = 0; off < n;) {
		ssize_t w = write(in->out_fd, text + off, n - off);
		if (w < 0 && errno == EINTR)
			continue;
		if (w < 0 && errno == EAGAIN && waited++ < 1000) {
			usleep(1000);
			continue;
		}
		if (w <= 0)
			return;
		off += w;
	}
}

static struct timespec now(void)
{
	struct timespec t;
	weston_compositor_get_time(&t);
	return t;
}

/* Titles and app ids come from the client: keep the reply one line. */
static void one_line(char *out, size_t size, const char *text)
{
	size_t i = 0;
	for (; text && *text && i + 1 < size; ++text)
		out[i++] = (*text == '\n' || *text == '\r') ? ' ' : *text;
	out[i] = '\0';
}

static void list_windows(struct input *in)
{
	struct weston_view *view;
	wl_list_for_each(view, &in->compositor->view_list, link)
	{
		struct weston_desktop_surface *ds =
		    weston_surface_get_desktop_surface(view->surface);
		if (!ds || !weston_view_is_mapped(view))
			continue;
		float x, y;
		weston_view_to_global_float(view, 0, 0, &x, &y);
		char app_id[256], title[256];
		one_line(app_id, sizeof app_id, weston_desktop_surface_get_app_id(ds));
		one_line(title, sizeof title, weston_desktop_surface_get_title(ds));
		reply(in, "window %d %d %d %d scale=%d app_id=%s title=%s", (int)x, (int)y,
		      view->surface->width, view->surface->height,
		      view->surface->buffer_viewport.buffer.scale, app_id, title);
	}
	reply(in, "end");
}

static void press(struct input *in, uint32_t key, bool down)
{
	struct timespec t = now();
	notify_key(&in->seat, &t, key,
		   down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED,
		   STATE_UPDATE_AUTOMATIC);
}

/* Evdev codes of the US layout's letter and digit keys. */
static uint32_t key_of(char c)
{
	static const uint32_t letters[26] = {
	    KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
	    KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
	    KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
	};
	static const uint32_t digits[10] = {
	    KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
	};
	if (c >= 'a' && c <= 'z')
		return letters[c - 'a'];
	if (c >= 'A' && c <= 'Z')
		return letters[c - 'A'];
	if (c >= '0' && c <= '9')
		return digits[c - '0'];
	if (c == ' ')
		return KEY_SPACE;
	return 0;
}

static void type_text(struct input *in, const char *text)
{
	for (const char *c = text; *c; ++c)
		if (!key_of(*c)) {
			reply(in, "error: cannot type '%c'", *c);
			return;
		}
	for (const char *c = text; *c; ++c) {
		bool shift = *c >= 'A' && *c <= 'Z';
		if (shift)
			press(in, KEY_LEFTSHIFT, true);
		press(in, key_of(*c), true);
		press(in, key_of(*c), false);
		if (shift)
			press(in, KEY_LEFTSHIFT, false);
	}
	reply(in, "ok");
}

static void close_window(struct input *in, double x, double y)
{
	wl_fixed_t sx, sy;
	struct weston_view *view = weston_compositor_pick_view(
	    in->compositor, wl_fixed_from_double(x), wl_fixed_from_double(y), &sx, &sy);
	struct weston_desktop_surface *ds =
	    view
		? weston_surface_get_desktop_surface(weston_surface_get_main_surface(view->surface))
		: NULL;
	if (!ds) {
		reply(in, "error: no window at %g %g", x, y);
		return;
	}
	weston_desktop_surface_close(ds);
	reply(in, "ok");
}

/* Bytes of one pixel as read back, for the formats renderers read in. */
static bool rgb_order(pixman_format_code_t format, int *r, int *g, int *b)
{
	switch (format) {
	case PIXMAN_a8r8g8b8:
	case PIXMAN_x8r8g8b8: /* little-endian words: B G R A in memory */
		*r = 2, *g = 1, *b = 0;
		return true;
	case PIXMAN_a8b8g8r8:
	case PIXMAN_x8b8g8r8:
		*r = 0, *g = 1, *b = 2;
		return true;
	default:
		return false;
	}
}

static void shoot(struct input *in, int x, int y, int width, int height, const char *path)
{
	struct weston_compositor *ec = in->compositor;
	struct weston_output *output;
	int r, g, b;
	if (wl_list_empty(&ec->output_list)) {
		reply(in, "error: no output");
		return;
	}
	output = wl_container_of(ec->output_list.next, output, link);
	if (!rgb_order(ec->read_format, &r, &g, &b)) {
		reply(in, "error: pixel format %#x not handled", (unsigned)ec->read_format);
		return;
	}
	int full_width = output->current_mode->width, full_height = output->current_mode->height;
	if (x < 0 || y < 0 || width <= 0 || height <= 0 || x > full_width - width ||
	    y > full_height - height) {
		reply(in, "error: %dx%d+%d+%d lies outside the %dx%d output", width, height, x, y,
		      full_width, full_height);
		return;
	}
	/* Renderers that read bottom-up say so in the compositor's capabilities. */
	bool flipped = ec->capabilities & WESTON_CAP_CAPTURE_YFLIP;
	uint8_t *pixels = malloc((size_t)width * height * 4);
	uint8_t *row = malloc((size_t)width * 3);
	FILE *file = fopen(path, "wb");
	bool ok =
	    pixels && row && file &&
	    ec->renderer->read_pixels(output, ec->read_format, pixels, x,
				      flipped ? full_height - y - height : y, width, height) == 0;
	if (ok)
		ok = fprintf(file, "P6\n%d %d\n255\n", width, height) > 0;
	for (int y = 0; ok && y < height; ++y) {
		const uint8_t *src = pixels + (size_t)(flipped ? height - 1 - y : y) * width * 4;
		for (int x = 0; x < width; ++x, src += 4) {
			row[x * 3] = src[r];
			row[x * 3 + 1] = src[g];
			row[x * 3 + 2] = src[b];
		}
		ok = fwrite(row, 3, width, file) == (size_t)width;
	}
	if (file && fclose(file) != 0)
		ok = false;
	free(pixels);
	free(row);
	if (ok)
		reply(in, "ok");
	else
		reply(in, "error: no screenshot into %s", path);
}

static void run(struct input *in, char *cmd)
{
	double x, y;
	unsigned code;
	int sx, sy, sw, sh, used = 0;
	struct timespec t = now();
	if (strcmp(cmd, "list") == 0) {
		list_windows(in);
	} else if (sscanf(cmd, "move %lf %lf%n", &x, &y, &used) == 2 && cmd[used] == '\0') {
		notify_motion_absolute(&in->seat, &t, x, y);
		notify_pointer_frame(&in->seat);
		reply(in, "ok");
	} else if (strcmp(cmd, "down") == 0 || strcmp(cmd, "up") == 0) {
		notify_button(&in->seat, &t, BTN_LEFT,
			      cmd[0] == 'd' ? WL_POINTER_BUTTON_STATE_PRESSED
					    : WL_POINTER_BUTTON_STATE_RELEASED);
		notify_pointer_frame(&in->seat);
		reply(in, "ok");
	} else if (sscanf(cmd, "key %u%n", &code, &used) == 1 && cmd[used] == '\0') {
		press(in, code, true);
		press(in, code, false);
		reply(in, "ok");
	} else if (strncmp(cmd, "type ", 5) == 0) {
		type_text(in, cmd + 5);
	} else if (sscanf(cmd, "close %lf %lf%n", &x, &y, &used) == 2 && cmd[used] == '\0') {
		close_window(in, x, y);
	} else if (sscanf(cmd, "shot %d %d %d %d %n", &sx, &sy, &sw, &sh, &used) == 4 &&
		   cmd[used] != '\0') {
		shoot(in, sx, sy, sw, sh, cmd + used);
	} else {
		reply(in, "error: unknown command '%s'", cmd);
	}
}

static int readable(int fd, uint32_t mask, void *data)
{
	struct input *in = data;
	(void)mask;
	for (;;) {
		ssize_t n = read(fd, in->line + in->used, sizeof in->line - 1 - in->used);
		if (n == 0) {
			/* Every writer is gone: nothing more will come. */
			wl_event_source_remove(in->source);
			in->source = NULL;
			break;
		}
		if (n < 0)
			break;
		in->used += n;
		char *start = in->line, *end;
		while ((end = memchr(start, '\n', in->line + in->used - start))) {
			*end = '\0';
			run(in, start);
			start = end + 1;
		}
		in->used -= start - in->line;
		memmove(in->line, start, in->used);
		if (in->used == sizeof in->line - 1) {
			reply(in, "error: line too long");
			in->used = 0;
		}
	}
	return 0;
}

static void destroyed(struct wl_listener *listener, void *data)
{
	struct input *in = wl_container_of(listener, in, destroy);
	(void)data;
	if (in->source)
		wl_event_source_remove(in->source);
	weston_seat_release(&in->seat);
	close(in->in_fd);
	close(in->out_fd);
	free(in);
}

WL_EXPORT int wet_module_init(struct weston_compositor *compositor, int *argc, char *argv[])
{
	(void)argc;
	(void)argv;
	const char *dir = getenv("SELVORA_WESTON_CONTROL");
	if (!dir) {
		weston_log("selvora-input: SELVORA_WESTON_CONTROL names no folder\n");
		return -1;
	}
	char path[4096];
	struct input *in = calloc(1, sizeof *in);
	if (!in)
		return -1;
	in->compositor = compositor;
	/* Both ends stay open in the script for the whole run, so neither open
	 * blocks and the command pipe never reports its end. */
	snprintf(path, sizeof path, "%s/in", dir);
	in->in_fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	snprintf(path, sizeof path, "%s/out", dir);
	in->out_fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
	if (in->in_fd < 0 || in->out_fd < 0) {
		weston_log("selvora-input: cannot open the FIFOs in %s: %s\n", dir,
			   strerror(errno));
		if (in->in_fd >= 0)
			close(in->in_fd);
		if (in->out_fd >= 0)
			close(in->out_fd);
		free(in);
		return -1;
	}
	weston_seat_init(&in->seat, compositor, "default");
	weston_seat_init_pointer(&in->seat);
	if (weston_seat_init_keyboard(&in->seat, NULL) < 0)
		weston_log("selvora-input: no keyboard (no keymap)\n");
	in->source = wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display),
					  in->in_fd, WL_EVENT_READABLE, readable, in);
	in->destroy.notify = destroyed;
	wl_signal_add(&compositor->destroy_signal, &in->destroy);
	weston_log("selvora-input: seat ready, commands from %s\n", dir);
	return 0;
}
