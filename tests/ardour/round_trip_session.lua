-- One half of the Ardour round trip (ardour_round_trip.sh runs it with ardour7-lua, Ardour's
-- headless session tool):
--   create <format> <session folder> <session name> <plug-in id>
--     a session at 48 kHz with one stereo track: Ardour's SinGen at band 13's centre, then
--     Sonvel; reads what Ardour shows for the fresh insert, sets band 13 to +4.5 dB through
--     Ardour's control, saves, and gives the session a two-second range for the exporter.
--   reload <format> <session folder> <session name> <rendered WAV>
--     opens the saved session, reads what Ardour shows now, saves it under a second snapshot
--     and reads the plug-in's state from both, and measures the gain in the file Ardour's
--     exporter rendered from the saved session.
-- Every check prints "CHECK ok ..." or "CHECK FAIL ..."; the last line is "RESULT ok" or
-- "RESULT fail", which the shell script reads (ardour7-lua's exit status does not say).

local mode, format, folder, name, extra = arg[1], arg[2], arg[3], arg[4], arg[5]
local rate = 48000
local band = 13
local boostDb = 4.5
local generatorDb = -12
local failures = 0

local function check (ok, what)
    print ((ok and "CHECK ok   " or "CHECK FAIL ") .. what)
    if not ok then failures = failures + 1 end
end

local function near (a, b, tolerance)
    return a ~= nil and b ~= nil and math.abs (a - b) <= tolerance
end

local function finish ()
    print (failures == 0 and "RESULT ok" or "RESULT fail")
end

-- The band centres: 20 Hz times 1000^(band / 23).
local function bandCentre (index)
    return 20.0 * 1000.0 ^ (index / 23.0)
end

------------------------------------------------------------------------------------------------
-- What Ardour shows for a parameter, in the parameter's own units.
--
-- The VST3's parameters are Ardour plug-in parameters with normalised values (JUCE's VST3
-- wrapper gives no plain range): a band's dB are value * 24 - 12.
-- The LV2's parameters are LV2 properties (patch:Parameter, JUCE 7's LV2 wrapper has no
-- control port for them), which Ardour shows as property controls in the parameter's units.

local function findTrack ()
    for route in Session:get_routes ():iter () do
        if route:name () == "probe" then return route:to_track () end
    end
end

local function findSonvel (track)
    local index = 0
    while true do
        local p = track:nth_plugin (index)
        if p:isnil () then return nil end
        if p:display_name () == "Sonvel" then return p end
        index = index + 1
    end
end

local function vst3ParameterIndex (insert, label)
    local plugin = insert:plugin (0)
    for i = 0, plugin:parameter_count () - 1 do
        if plugin:parameter_label (i) == label then return i end
    end
end

local function lv2PropertyControl (processor, id)
    local automatable = processor:to_automatable ()
    for parameter in automatable:all_automatable_params ():iter () do
        local control = automatable:automation_control (parameter, false)
        if not control:isnil () and control:name () == "property-urn:nimbrel:sonvel:" .. id then return control end
    end
end

local parameters = {
    masterGain = { label = "Master Gain", toPlain = function (v) return v end, toNormalised = function (v) return v end },
    instructionsVisible = { label = "Instructions Visible", toPlain = function (v) return v end, toNormalised = function (v) return v end },
    band13 = { label = "Band 13", toPlain = function (v) return v * 24 - 12 end, toNormalised = function (db) return (db + 12) / 24 end },
}

local function shown (processor, id)
    if format == "vst3" then
        local insert = processor:to_insert ()
        local index = vst3ParameterIndex (insert, parameters[id].label)
        if index == nil then return nil end
        return parameters[id].toPlain (ARDOUR.LuaAPI.get_plugin_insert_param (insert, index, false))
    end

    local control = lv2PropertyControl (processor, id)
    return control and control:get_value ()
end

local function setShown (processor, id, value)
    if format == "vst3" then
        local insert = processor:to_insert ()
        local index = vst3ParameterIndex (insert, parameters[id].label)
        return index ~= nil and ARDOUR.LuaAPI.set_plugin_insert_param (insert, index, parameters[id].toNormalised (value))
    end

    local control = lv2PropertyControl (processor, id)
    if control == nil then return false end
    control:set_value (value, PBD.GroupControlDisposition.NoGroup)
    return true
end

-- Ardour 7.3 keeps an LV2 property control's value only from what Ardour itself set: it starts
-- at 0 (the TTL's lv2:default is not read), it is not saved with the session, and the values
-- the plug-in reports (patch:Set on its output) never reach it. So for the LV2 Ardour shows 0
-- at insert and after a reload, whatever the plug-in holds; what the plug-in applies is checked
-- in its saved state and in the rendered audio. A later Ardour that shows the plug-in's values
-- fails these checks, and they should then expect the VST3's.
local function expectShown (processor, id, expected, when)
    local value = shown (processor, id)
    if format == "lv2" then
        check (value ~= nil and value == 0, string.format ("%s: Ardour shows %s as %s (Ardour 7.3 shows 0 for an LV2 property; the plug-in holds %s)", when, id, tostring (value), tostring (expected)))
    else
        check (near (value, expected, 1.0e-4), string.format ("%s: Ardour shows %s as %s, expected %s", when, id, tostring (value), tostring (expected)))
    end
end

------------------------------------------------------------------------------------------------
-- The plug-in's state as Ardour saved it.

local function readFile (path)
    local f = io.open (path, "rb")
    if f == nil then return nil end
    local text = f:read ("a")
    f:close ()
    return text
end

local function writeFile (path, text)
    local f = assert (io.open (path, "wb"))
    f:write (text)
    f:close ()
end

-- JUCE's MemoryBlock::toBase64Encoding: "<bytes>.<text>", six bits a character from its own
-- alphabet, least significant bits first.
local function decodeJuceBase64 (text)
    local size, body = text:match ("^(%d+)%.(.*)$")
    if size == nil then return nil end
    local alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    local out, bits, count = {}, 0, 0
    for c in body:gmatch (".") do
        local digit = alphabet:find (c, 1, true)
        if digit ~= nil then
            bits = bits | ((digit - 1) << count)
            count = count + 6
            while count >= 8 do
                out[#out + 1] = string.char (bits & 0xff)
                bits = bits >> 8
                count = count - 8
            end
        end
    end
    return table.concat (out):sub (1, tonumber (size))
end

local function decodeBase64 (text)
    local alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
    local out, bits, count = {}, 0, 0
    for c in text:gmatch ("[%w+/]") do
        bits = (bits << 6) | (alphabet:find (c, 1, true) - 1)
        count = count + 6
        if count >= 8 then
            count = count - 8
            out[#out + 1] = string.char ((bits >> count) & 0xff)
        end
    end
    return table.concat (out)
end

-- The text of the plug-in's saved state in a snapshot: the VST3's is a chunk in the session
-- file, the LV2's a state folder of its own that the session file names.
local function savedState (snapshot)
    local session = readFile (folder .. "/" .. snapshot .. ".ardour")
    if session == nil then return nil end
    local processor = session:match ('<Processor id="%d+" name="Sonvel".-</Processor>')
    if processor == nil then return nil end

    if format == "vst3" then
        local chunk = processor:match ("<chunk>(.-)</chunk>")
        return chunk and decodeBase64 (chunk)
    end

    local id = processor:match ('^<Processor id="(%d+)"')
    local stateFolder = processor:match ('<lv2 [^>]*state%-dir="([^"]+)"')
    if id == nil or stateFolder == nil then return nil end
    local ttl = readFile (folder .. "/plugins/" .. id .. "/" .. stateFolder .. "/state.ttl")
    local encoded = ttl and ttl:match ('<urn:nimbrel:sonvel:StateString> "([^"]+)"')
    return encoded and decodeJuceBase64 (encoded)
end

local function expectState (snapshot, expected)
    local state = savedState (snapshot)
    check (state ~= nil, snapshot .. ": the plug-in's state is in the saved session")
    if state == nil then return end
    for id, value in pairs (expected) do
        local saved = tonumber (state:match ('<PARAM id="' .. id .. '" value="([^"]+)"'))
        check (near (saved, value, 1.0e-4), string.format ("%s: the saved state holds %s = %s, expected %s", snapshot, id, tostring (saved), tostring (value)))
    end
end

------------------------------------------------------------------------------------------------
-- The rendered file: the sine's amplitude on each channel, from its projection on the sine and
-- cosine at the generator's frequency over the second half (the generator's start and the
-- plug-in's first block are long over by then).

local function measureGainsDb (path, frequency)
    local data = readFile (path)
    if data == nil or data:sub (1, 4) ~= "RIFF" or data:sub (9, 12) ~= "WAVE" then return nil end

    local pos, formatTag, channels, bits, first, size = 13
    while pos + 8 <= #data do
        local id, chunkSize = data:sub (pos, pos + 3), string.unpack ("<I4", data, pos + 4)
        if id == "fmt " then
            formatTag, channels = string.unpack ("<I2I2", data, pos + 8)
            bits = string.unpack ("<I2", data, pos + 22)
        elseif id == "data" then
            first, size = pos + 8, chunkSize
        end
        pos = pos + 8 + chunkSize + (chunkSize % 2)
    end

    -- 3 is IEEE float; Ardour writes extensible headers only for more than two channels.
    if formatTag ~= 3 or bits ~= 32 or first == nil then return nil end

    local frames = size // (4 * channels)
    if frames < rate then return nil end
    local reference = 10 ^ (generatorDb / 20)
    local gains = {}

    for channel = 0, channels - 1 do
        local s, c, n = 0, 0, 0
        for i = frames // 2, frames - 1 do
            local x = string.unpack ("<f", data, first + (i * channels + channel) * 4)
            local w = 2 * math.pi * frequency * i / rate
            s = s + x * math.sin (w)
            c = c + x * math.cos (w)
            n = n + 1
        end
        gains[channel + 1] = 20 * math.log (2 * math.sqrt (s * s + c * c) / n / reference, 10)
    end

    return gains
end

-- Lua's references to the session's objects go before the session does (ardour7-lua crashes
-- in close_session while a route is still referenced).
local function closeSession ()
    collectgarbage ("collect")
    close_session ()
end

------------------------------------------------------------------------------------------------

AudioEngine:set_backend ("None (Dummy)", "", "")

if mode == "create" then
    local pluginId = extra
    check (create_session (folder, name, rate) ~= nil, "Ardour creates the session")
    local track = Session:new_audio_track (2, 2, nil, 1, "probe", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()

    local generator = ARDOUR.LuaAPI.new_luaproc (Session, "SinGen")
    check (not generator:isnil () and track:add_processor_by_index (generator, 0, nil, true) == 0, "Ardour's SinGen is on the track")
    ARDOUR.LuaAPI.set_processor_param (generator, 0, bandCentre (band))
    ARDOUR.LuaAPI.set_processor_param (generator, 1, generatorDb)

    local pluginType = format == "vst3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
    local sonvel = ARDOUR.LuaAPI.new_plugin (Session, pluginId, pluginType, "")
    check (not sonvel:isnil (), "Ardour finds Sonvel (" .. format .. ", " .. pluginId .. ") in the build tree")
    if sonvel:isnil () then
        finish ()
        return
    end
    check (track:add_processor_by_index (sonvel, 1, nil, true) == 0, "Sonvel is inserted after the generator")

    -- Let the engine run a few blocks, as a user's fresh insert does before anyone looks.
    ARDOUR.LuaAPI.usleep (300000)
    expectShown (sonvel, "masterGain", 0.75, "fresh insert")
    expectShown (sonvel, "instructionsVisible", 1, "fresh insert")
    expectShown (sonvel, "band13", 0, "fresh insert")

    check (setShown (sonvel, "band13", boostDb), "Ardour sets band 13 to +4.5 dB")
    -- The new value reaches the plug-in in the engine's next blocks.
    ARDOUR.LuaAPI.usleep (300000)
    if format == "vst3" then
        check (near (shown (sonvel, "band13"), boostDb, 1.0e-4), "after the change: Ardour shows band13 as " .. tostring (shown (sonvel, "band13")))
    else
        check (near (shown (sonvel, "band13"), boostDb, 1.0e-4), "after the change: Ardour's control holds the value it set, " .. tostring (shown (sonvel, "band13")))
    end

    check (Session:save_state ("", false, false, false, false, false) == 0, "Ardour saves the session")
    track, generator, sonvel = nil, nil, nil
    closeSession ()

    expectState (name, { masterGain = 0.75, instructionsVisible = 1, band13 = boostDb })

    -- The exporter renders the session range, which only recording or a region would make; a
    -- two-second range goes into the saved file instead (Ardour's Lua has no call for it).
    local path = folder .. "/" .. name .. ".ardour"
    local session = readFile (path)
    local range = string.format ('<Locations><Location id="900001" name="session" start="%s" end="%s" flags="IsSessionRange" locked="0" timestamp="0" cue="0"/></Locations>',
                                 Temporal.timepos_t (0):str (), Temporal.timepos_t (2 * rate):str ())
    local withRange, replaced = session:gsub ("<Locations/>", range, 1)
    check (replaced == 1, "the session gets a two-second range")
    writeFile (path, withRange)
elseif mode == "reload" then
    local rendered = extra
    check (load_session (folder, name) ~= nil, "Ardour opens the saved session again")
    local track = findTrack ()
    local sonvel = track and findSonvel (track)
    check (sonvel ~= nil, "Sonvel is on the reloaded track")
    if sonvel == nil then
        finish ()
        return
    end

    -- The generator's frequency as Ardour holds it (a float), which is what it played.
    local frequency = ARDOUR.LuaAPI.get_processor_param (track:nth_plugin (0), 0)

    ARDOUR.LuaAPI.usleep (300000)
    expectShown (sonvel, "band13", boostDb, "after the reload")
    expectShown (sonvel, "masterGain", 0.75, "after the reload")
    expectShown (sonvel, "instructionsVisible", 1, "after the reload")

    check (Session:save_state ("reloaded", false, false, false, false, false) == 0, "Ardour saves the reloaded session as a second snapshot")
    track, sonvel = nil, nil
    closeSession ()
    expectState ("reloaded", { masterGain = 0.75, instructionsVisible = 1, band13 = boostDb })

    local gains = measureGainsDb (rendered, frequency)
    check (gains ~= nil and #gains == 2, "the exporter's file is two channels of 32-bit float, at least a second long")
    for channel, gain in ipairs (gains or {}) do
        check (near (gain, boostDb, 0.01), string.format ("rendered gain at band 13's centre, channel %d: %.4f dB, expected %.1f dB within 0.01 dB", channel, gain, boostDb))
    end
else
    check (false, "mode is create or reload, not " .. tostring (mode))
end

finish ()
