// Resource ids of the troubleshooting page and the receiver memory texts it shares with the recording
// page (templates and texts in the program's module, rudizodiv.vrc).
#pragma once

enum TroubleshootResourceIds {
    IDD_TROUBLESHOOT_PAGE = 155,
    IDC_TROUBLESHOOT_DEBUG = 4160, // "Enable debug file output"
    IDC_TROUBLESHOOT_STORAGE = 4161,
    IDC_TROUBLESHOOT_COMMAND = 4162,
    IDC_TROUBLESHOOT_SEND = 4163,

    IDS_STORAGE_INTERNAL_MEMORY = 4153,
    IDS_STORAGE_CARD = 4154,
    IDS_STORAGE_USB = 4155,
    IDS_MESSAGE_NOT_ACCEPTED = 4164,
    IDS_MESSAGE_ACCEPTED = 4165,
    IDS_ERROR_RECORDING_DEBUG_DATA = 4166,
    IDS_WAIT_SENDING_COMMAND = 4167,
    IDS_WAIT_DEBUG_RECORDING = 4168,
};
